#include "shell/gtk/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "app/app_context.h"
#include "shell/gtk/clean_exit.h"

namespace agrolik::gtk {
namespace {

constexpr auto kClosingPatience = std::chrono::milliseconds(5000);
constexpr guint kFocusCheckMs = 400;

struct Instance {
  const MainWindowHooks* hooks = nullptr;
  DataFolderLock* lock = nullptr;
  std::string identifier;
  GtkWindow* window = nullptr;
  bool closing = false;
  std::optional<std::string> startError;
};

// The session's manager (GNOME's) asks registered programs to quit when the
// session ends; where there is none, registering would only print a warning.
bool sessionManagerPresent() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.gnome.SessionManager"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

void windowGone(GtkWidget*, gpointer data) { static_cast<Instance*>(data)->window = nullptr; }

void activate(GApplication* application, gpointer data) {
  auto* self = static_cast<Instance*>(data);
  if (self->closing) return;  // a start that came while this copy is closing
  if (self->window) {
    bringToFront(self->window);
    return;
  }
  try {
    self->window = self->hooks->open();
    gtk_application_add_window(GTK_APPLICATION(application), self->window);
    g_signal_connect(self->window, "destroy", G_CALLBACK(windowGone), self);
  } catch (const std::exception& e) {
    // Nothing may be thrown through GLib: the error leaves after the loop.
    self->startError = e.what();
    g_application_quit(application);
  }
}

void shutdown(GApplication* application, gpointer data) {
  auto* self = static_cast<Instance*>(data);
  self->closing = true;
  self->lock->markClosing();
  // Give up the program's name on the bus at once: a start from now on becomes the
  // next program, which waits for this one's lock instead of activating a window
  // that is going away.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", self->identifier.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
        nullptr);
    if (reply) g_variant_unref(reply);
  }
  self->hooks->close();
}

gboolean askForAttentionIfNotFocused(gpointer data) {
  GtkWindow* window = GTK_WINDOW(data);
  if (!gtk_window_is_active(window)) gtk_window_set_urgency_hint(window, TRUE);
  return G_SOURCE_REMOVE;
}

}  // namespace

void bringToFront(GtkWindow* window) {
  gtk_window_deiconify(window);
  // GtkApplication has taken the new start's startup id (and so its time of the
  // user's click), which is what lets the desktop give the focus to an older window.
  gtk_window_present(window);
  g_timeout_add_full(G_PRIORITY_DEFAULT, kFocusCheckMs, askForAttentionIfNotFocused, g_object_ref(window),
                     g_object_unref);
}

void tellAlreadyRunning() {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                             "Agrolik już działa.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      "Jego okno jest już otwarte na tym koncie. Przejdź do niego: drugi egzemplarz "
      "się nie uruchomi, żeby dwa nie zapisywały naraz ustawień i alarmów.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Agrolik już działa");
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

int runAsOnlyInstance(const std::string& identifier, const std::string& dataFolder, const MainWindowHooks& hooks) {
  GtkApplication* app = gtk_application_new(identifier.c_str(), static_cast<GApplicationFlags>(0));
  if (sessionManagerPresent()) g_object_set(app, "register-session", TRUE, nullptr);

  // Without a session bus GApplication goes on as the primary copy: the lock below
  // is then all that keeps a second writer out.
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    const std::string what = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    g_object_unref(app);
    throw StartError("cannot register the application on the session bus: " + what);
  }
  if (g_application_get_is_remote(G_APPLICATION(app))) {
    // The running copy raises its window; this one only passes the start on.
    const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
    g_object_unref(app);
    return status;
  }

  DataFolderLock lock(dataFolder, kClosingPatience);
  if (lock.state() == DataFolderLock::State::Busy) {
    g_object_unref(app);
    tellAlreadyRunning();
    return 0;
  }

  Instance self;
  self.hooks = &hooks;
  self.lock = &lock;
  self.identifier = identifier;
  g_signal_connect(app, "activate", G_CALLBACK(activate), &self);
  g_signal_connect(app, "shutdown", G_CALLBACK(shutdown), &self);
  int status;
  {
    QuitOnSignals quitOnSignals(G_APPLICATION(app));
    status = g_application_run(G_APPLICATION(app), 0, nullptr);
  }
  g_object_unref(app);
  if (self.startError) throw StartError(*self.startError);
  return status;
}

}  // namespace agrolik::gtk
