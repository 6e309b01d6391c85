// agrolik-watch: the program on watch after its window was closed with alarms still
// to ring. It takes the place of the window's program (exec, same process), holds the
// program's name on the session bus and the data folder's lock, and keeps the schedule
// the page last sent: one wall-clock timer armed to the next due time, at each due
// second the desktop notification and the sound, and the fired alarms written to the
// data folder for the page to take back. A start of the program, a click on the
// notification or "Pokaż Agrolika" brings the window back (exec of the program, which
// then takes the fired list); after the last alarm it ends by itself. It never loads
// the web engine, which is what makes it small.
//
// Started with --login (by `agrolik --czuwanie`, at login when the player wants it),
// it takes the schedule the host kept in the data folder instead, once it holds the
// program's place: what passed while nothing watched is told in one notification,
// what fell due within the last minute rings at once, the rest at its time.
#include <gio/gio.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/data_folder_lock.h"
#include "shell/gtk/kept_file.h"
#include "shell/gtk/login_autostart.h"
#include "watch/alarm_message.h"
#include "watch/alarm_sound.h"
#include "watch/alarm_text.h"
#include "watch/alarm_watch.h"
#include "watch/tray_icon.h"
#include "watch/wall_clock_timer.h"
#include "watch/watch_files.h"
#include "watch/watch_state.h"

namespace agrolik::watch {
namespace {

constexpr const char* kIdentifier = "pl.agrolik.kalkulator";
constexpr auto kClosingPatience = std::chrono::milliseconds(5000);
// How long the last alarm's sound may hold the ending (a sink that never finishes).
constexpr guint kLastSoundLimitS = 60;

struct Options {
  std::string program;
  std::string data;
  int scheduleFd = -1;
  int soundFd = -1;
  bool login = false;  // the schedule is the kept one, with its catch-up
};

std::optional<Options> readOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      const std::string prefix = std::string(name) + "=";
      if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
      return std::nullopt;
    };
    if (auto v = value("--program")) o.program = *v;
    else if (auto v = value("--data")) o.data = *v;
    else if (auto v = value("--schedule-fd")) o.scheduleFd = std::atoi(v->c_str());
    else if (auto v = value("--sound-fd")) o.soundFd = std::atoi(v->c_str());
    else if (a == "--login") o.login = true;
    else return std::nullopt;
  }
  if (o.program.empty() || o.data.empty() || (o.scheduleFd < 0) == !o.login) return std::nullopt;
  return o;
}

std::optional<Schedule> readSchedule(int fd) {
  std::string text(kMaxScheduleBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(got);
  Message message = parseMessage(text);
  if (auto* schedule = std::get_if<Schedule>(&message)) return std::move(*schedule);
  return std::nullopt;
}

std::string inFolder(const std::string& folder, const char* name) { return folder + "/" + name; }

std::int64_t nowMs() { return g_get_real_time() / 1000; }

std::optional<CalendarTime> calendarTime(std::int64_t ms) {
  GDateTime* t = g_date_time_new_from_unix_local(ms / 1000);
  if (!t) return std::nullopt;
  CalendarTime out;
  g_date_time_get_ymd(t, &out.year, &out.month, &out.day);
  out.hour = g_date_time_get_hour(t);
  out.minute = g_date_time_get_minute(t);
  g_date_time_unref(t);
  return out;
}

// "o 20:20", "jutro o 20:20", "20.12 o 20:20" (dueWords) on this machine's clock.
std::string whenDue(std::int64_t dueMs) {
  const std::optional<CalendarTime> due = calendarTime(dueMs), now = calendarTime(nowMs());
  return due && now ? dueWords(*due, *now) : "o ?";
}

bool nameHasOwner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

class Watcher {
 public:
  // Rings the alarms of `schedule` due after `watchFromMs`.
  Watcher(GtkApplication* app, Options options, Schedule schedule, std::int64_t watchFromMs)
      : app_(app),
        options_(std::move(options)),
        schedule_(std::move(schedule)),
        watchFromMs_(watchFromMs),
        timer_([this] { check(); }),
        sound_(chosenSound(), standBySound()) {}

  void start() {
    readFired();
    watch_.scheduleReceived(schedule_);
    // After a close every alarm handed over is still to ring, those that fell due
    // during the close at once; from the kept schedule, only those after its start.
    if (watchFromMs_ >= 0) watch_.startWatch(watchFromMs_);
    else watch_.startWatch();
    addAction("pokaz", [](GSimpleAction*, GVariant*, gpointer self) { static_cast<Watcher*>(self)->showWindow(); });
    addAction("zakoncz", [](GSimpleAction*, GVariant*, gpointer self) { static_cast<Watcher*>(self)->askToQuit(); });
    if (gdk_display_get_default())
      tray_ = std::make_unique<TrayIcon>([this] { showWindow(); }, [this] { askToQuit(); });
    // At login the player has not closed a window: the note is about that.
    if (!options_.login) tellOnce();
    check();
  }

  // What passed while nothing watched (at a start at login), in one notification.
  void tellMissed(const std::string& text) { send("minione", text, G_NOTIFICATION_PRIORITY_NORMAL); }

  // A start of the program while on watch.
  void activated() { showWindow(); }
  // After a resume: a due time may have passed while the machine slept.
  void recheck() { check(); }

 private:
  std::string chosenSound() const {
    if (schedule_.sound == Sound::None) return {};
    if (schedule_.sound != Sound::Own) return standBySound();
    const std::string own = inFolder(options_.data, kOwnSoundFileName);
    return g_file_test(own.c_str(), G_FILE_TEST_IS_REGULAR) ? own : std::string();
  }

  // The built-in sound the program handed over: the chosen one, or the rooster that
  // stands by for an own sound.
  std::string standBySound() const {
    return options_.soundFd >= 0 ? "/proc/self/fd/" + std::to_string(options_.soundFd) : std::string();
  }

  void addAction(const char* name, void (*handler)(GSimpleAction*, GVariant*, gpointer)) {
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(handler), this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
    g_object_unref(action);
  }

  void readFired() {
    gchar* text = nullptr;
    gsize length = 0;
    if (g_file_get_contents(inFolder(options_.data, kFiredFileName).c_str(), &text, &length, nullptr)) {
      if (auto list = parseFiredList(std::string_view(text, length))) fired_ = std::move(*list);
      g_free(text);
    }
  }

  void writeFired() {
    const std::string text = firedListJson(fired_);
    GError* error = nullptr;
    if (!g_file_set_contents_full(inFolder(options_.data, kFiredFileName).c_str(), text.data(),
                                  static_cast<gssize>(text.size()), G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
      std::fprintf(stderr, "agrolik-watch: cannot keep the fired alarms: %s\n", error ? error->message : "?");
      if (error) g_error_free(error);
    }
  }

  // The first time the player closes the window with alarms running.
  void tellOnce() {
    const std::string marker = inFolder(options_.data, kNoteShownFileName);
    if (g_file_test(marker.c_str(), G_FILE_TEST_EXISTS)) return;
    glibNotifiesAsText();  // taken when GLib takes it: at the first notification
    GNotification* note = g_notification_new("Agrolik czuwa nad alarmami");
    g_notification_set_body(
        note,
        "Okno jest zamknięte, ale alarmy zadzwonią o czasie. Agrolika zakończysz poleceniem „Zakończ” "
        "w menu jego ikony albo wyłączając w ustawieniach „Po zamknięciu okna alarmy dzwonią dalej”. "
        "Żeby czuwał także od zalogowania, po wylogowaniu lub ponownym uruchomieniu komputera, włącz tam "
        "„Czuwaj nad alarmami od zalogowania”.");
    g_notification_set_default_action(note, "app.pokaz");
    g_application_send_notification(G_APPLICATION(app_), "czuwanie", note);
    g_object_unref(note);
    g_file_set_contents(marker.c_str(), "", 0, nullptr);
  }

  void check() {
    if (ending_) return;
    const std::vector<Alarm> due = watch_.takeDue(nowMs());
    if (!due.empty()) {
      keepFired(fired_, due);
      writeFired();
      gtk::markWatched(options_.data, nowMs(), due, "agrolik-watch");
      for (const Alarm& a : due) notify(a);
      sound_.play([this] { soundEnded(); });
    }
    if (const Alarm* next = watch_.next()) {
      timer_.armAt(next->dueMs);
      if (tray_) tray_->setTitle(alarmTitle(next->name, whenDue(next->dueMs)));
      return;
    }
    // The last alarm has fired: end once its sound is over.
    ending_ = true;
    timer_.disarm();
    if (!sound_.playing()) end();
    else g_timeout_add_seconds(kLastSoundLimitS, [](gpointer self) {
      static_cast<Watcher*>(self)->end();
      return G_SOURCE_REMOVE;
    }, this);
  }

  // As the page's own notification says it, and shown as text by every desktop.
  void notify(const Alarm& a) {
    const std::string id = "alarm-" + std::to_string(a.dueMs) + "-" + std::to_string(g_str_hash(a.name.c_str()));
    send(id, alarmNotificationText({a.name}), G_NOTIFICATION_PRIORITY_HIGH);
  }

  void send(const std::string& id, const std::string& text, GNotificationPriority priority) {
    GNotification* n = g_notification_new("Agrolik");
    if (bodyReadsMarkup()) {
      gchar* escaped = g_markup_escape_text(text.c_str(), -1);
      g_notification_set_body(n, escaped);
      g_free(escaped);
    } else {
      g_notification_set_body(n, text.c_str());
    }
    g_notification_set_priority(n, priority);
    g_notification_set_default_action(n, "app.pokaz");
    g_application_send_notification(G_APPLICATION(app_), id.c_str(), n);
    g_object_unref(n);
  }

  // Whether the desktop reads a notification's body as markup. GLib hands it to
  // org.gtk.Notifications when a desktop owns that name at the first notification
  // (GNOME Shell, which shows the body as text) and keeps that choice, or to the
  // portal in a sandbox (text as well); otherwise to org.freedesktop.Notifications,
  // whose server reads markup when it lists "body-markup" (dunst, KDE, xfce4-notifyd).
  // Asked at each alarm: that server may have been replaced meanwhile. When it does
  // not answer, the text is escaped: a stray "&lt;" is better than a forged message.
  bool bodyReadsMarkup() {
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
    if (!bus) return true;
    if (glibNotifiesAsText()) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return true;
    const gchar** capabilities = nullptr;
    g_variant_get(reply, "(^a&s)", &capabilities);
    const bool markup = capabilities && g_strv_contains(capabilities, "body-markup");
    g_free(capabilities);
    g_variant_unref(reply);
    return markup;
  }

  bool glibNotifiesAsText() {
    if (!asText_) {
      GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
      asText_ = (bus && nameHasOwner(bus, "org.gtk.Notifications")) || g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) ||
                g_strcmp0(g_getenv("GTK_USE_PORTAL"), "1") == 0;
    }
    return *asText_;
  }

  void soundEnded() {
    if (ending_) end();
  }

  void end() {
    if (ended_) return;
    ended_ = true;
    // The notifications go out on the bus before the process does.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_)))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_application_release(G_APPLICATION(app_));
  }

  // The window's program takes this process's place; it answers the page with the
  // fired list, already on disk.
  void showWindow() {
    gtk::markWatched(options_.data, nowMs(), {}, "agrolik-watch");
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_))) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
          g_variant_new("(s)", kIdentifier), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
      if (reply) g_variant_unref(reply);
    }
    std::fflush(nullptr);
    char* argv[] = {options_.program.data(), nullptr};
    execv(options_.program.c_str(), argv);
    std::fprintf(stderr, "agrolik-watch: cannot start %s: %s\n", options_.program.c_str(), std::strerror(errno));
  }

  void askToQuit() {
    std::string left;
    for (const Alarm& a : watch_.pending())
      left += (left.empty() ? "" : ", ") + plainName(a.name) + " " + whenDue(a.dueMs);
    if (!left.empty()) {
      std::string question = "Zakończyć? Alarmy przestaną dzwonić: " + left + ".";
      if (gtk::autostartOn()) question += " Przy następnym zalogowaniu Agrolik znów zacznie czuwać nad nimi.";
      GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                                 "%s", question.c_str());
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Anuluj", GTK_RESPONSE_CANCEL, "Zakończ", GTK_RESPONSE_ACCEPT, nullptr);
      gtk_window_set_title(GTK_WINDOW(dialog), "Agrolik");
      gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
      const int answer = gtk_dialog_run(GTK_DIALOG(dialog));
      gtk_widget_destroy(dialog);
      if (answer != GTK_RESPONSE_ACCEPT) return;
    }
    g_application_quit(G_APPLICATION(app_));
  }

  GtkApplication* app_;
  Options options_;
  Schedule schedule_;
  std::int64_t watchFromMs_;
  AlarmWatch watch_;
  std::vector<Alarm> fired_;  // what the page is to be told: earlier watches' and this one's
  WallClockTimer timer_;
  AlarmSound sound_;
  std::unique_ptr<TrayIcon> tray_;
  std::optional<bool> asText_;  // GLib's way to the desktop shows the body as text
  bool ending_ = false;
  bool ended_ = false;
};

gboolean quitOnSignal(gpointer app) {
  g_application_quit(G_APPLICATION(app));
  return G_SOURCE_CONTINUE;
}

bool sessionManagerPresent(GDBusConnection* bus) { return bus && nameHasOwner(bus, "org.gnome.SessionManager"); }

// Resume from sleep: logind says so where it runs; the timer would wake anyway
// (the clock jumps), this only makes sure.
void followSleep(std::function<void()>* recheck) {
  GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!system) return;
  g_dbus_connection_signal_subscribe(
      system, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
        gboolean sleeping = TRUE;
        g_variant_get(params, "(b)", &sleeping);
        if (!sleeping) (*static_cast<std::function<void()>*>(data))();
      },
      recheck, nullptr);
}

int run(int argc, char** argv) {
  const std::optional<Options> options = readOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "agrolik-watch: started by agrolik when its window closes with alarms running; "
                 "usage: agrolik-watch --program=PATH --data=DIR (--schedule-fd=N | --login) [--sound-fd=N]\n");
    return 2;
  }
  std::optional<Schedule> schedule = options->login ? Schedule{} : readSchedule(options->scheduleFd);
  if (!schedule) {
    std::fprintf(stderr, "agrolik-watch: the schedule handed over is not one\n");
    return 1;
  }
  g_set_prgname("agrolik");
  g_set_application_name("Agrolik");
  // Without a display the notifications and the sound still work; only the icon is missing.
  gtk_init_check(nullptr, nullptr);

  // As a service: no activation of its own at start; a later start of the program is one.
  GtkApplication* app = gtk_application_new(kIdentifier, G_APPLICATION_IS_SERVICE);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error) || g_application_get_is_remote(G_APPLICATION(app))) {
    // Another copy came up meanwhile: it has the window and the same alarms.
    if (error) g_error_free(error);
    g_object_unref(app);
    return 0;
  }
  gtk::DataFolderLock lock(options->data, kClosingPatience);
  if (lock.state() == gtk::DataFolderLock::State::Busy) {
    g_object_unref(app);
    return 0;
  }
  if (sessionManagerPresent(g_application_get_dbus_connection(G_APPLICATION(app))))
    g_object_set(app, "register-session", TRUE, nullptr);

  std::int64_t watchFrom = -1;
  std::string missedText;
  if (options->login) {
    // In the program's place now: nothing else tells or rings these.
    CatchUp catchUp = gtk::tellCatchUp(options->data, nowMs(), "agrolik-watch",
                                       [&](const std::string& text) { missedText = text; });
    if (catchUp.nothingToDo()) {
      g_object_unref(app);
      return 0;
    }
    schedule = std::move(catchUp.watched);
    watchFrom = catchUp.watchFromMs;
  }
  Watcher watcher(app, *options, std::move(*schedule), watchFrom);
  if (!missedText.empty()) watcher.tellMissed(missedText);
  g_signal_connect_swapped(app, "activate", G_CALLBACK(+[](Watcher* w) { w->activated(); }), &watcher);
  std::function<void()> recheck = [&] { watcher.recheck(); };
  followSleep(&recheck);
  g_application_hold(G_APPLICATION(app));
  std::vector<guint> signals;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) signals.push_back(g_unix_signal_add(s, quitOnSignal, app));
  watcher.start();
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  // Ended by the player, the session or the last alarm: watched until now.
  gtk::markWatched(options->data, nowMs(), {}, "agrolik-watch");
  for (guint s : signals) g_source_remove(s);
  g_object_unref(app);
  return status;
}

}  // namespace
}  // namespace agrolik::watch

int main(int argc, char** argv) { return agrolik::watch::run(argc, argv); }
