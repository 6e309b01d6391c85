// The Linux shell: a GTK 3 window with a WebKitGTK view. The page is served from
// memory under the custom scheme agrolik://localhost (WebKitGTK will not let a
// program take over http), which WebKit already treats as a secure origin with
// local storage, notifications and blob downloads. It must not be registered as
// a *local* scheme: that breaks blob downloads and blob audio.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "assets/request_handler.h"
#include "shell/gtk/entry_page.h"
#include "shell/gtk/clean_exit.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/gpu_probe.h"
#include "shell/gtk/kept_file.h"
#include "shell/gtk/page_channel.h"
#include "shell/gtk/page_recovery.h"
#include "shell/gtk/watch_handover.h"
#include "shell/gtk/single_instance.h"
#include "shell/shell.h"

namespace agrolik {
namespace {

constexpr const char* kScheme = "agrolik";
constexpr std::string_view kOrigin = "agrolik://localhost";
// The page shows an alarm by putting a bell in front of its title.
constexpr std::string_view kAlarmMark = "\xF0\x9F\x94\x94";

template <typename T>
struct GObjectUnref {
  void operator()(T* p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct Shell {
  const AppContext* app = nullptr;
  EntryPage* entry = nullptr;
  gtk::PageChannel* channel = nullptr;
  bool closedByPlayer = false;  // the window's close, not a signal or the session's end
  bool opened = false;          // this copy opened the window (it was not another's start)
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GPtr<WebKitWebContext> context;
  GPtr<WebKitWebsiteDataManager> manager;
};

struct GFreeChars {
  void operator()(char* p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFreeChars>;

bool onOwnOrigin(std::string_view uri) {
  for (std::string_view prefix : {std::string_view("agrolik://localhost/"), std::string_view("blob:agrolik://localhost/")})
    if (uri.starts_with(prefix)) return true;
  return uri == kOrigin;
}

// --- the embedded page -------------------------------------------------------

void answerSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const Shell* shell = static_cast<const Shell*>(data);
  try {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    Response r;
    // The program's own answers first: any other path would be answered with the page.
    const bool own = shell->channel && shell->channel->answer(request::pathOf(uri ? uri : "", kOrigin), r);
    GBytes* bytes = !own && shell->entry ? shell->entry->answer(uri ? uri : "", r) : nullptr;
    if (!bytes) {
      if (!own) r = answer(*shell->app->files, uri ? uri : "", kOrigin);
      auto* body = new std::string(std::move(r.body));
      // The stream takes the body as it is: no copy.
      bytes = g_bytes_new_with_free_func(
          body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    }
    GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    const gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
    g_bytes_unref(bytes);

    GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : r.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
      if (name == "Content-Type")
        webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  } catch (const std::exception& e) {
    // Every request is finished, even one we could not answer.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

// --- navigation: the view never leaves its origin ----------------------------

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // display or download: WebKit's call
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view u = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && onOwnOrigin(u)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Links to the web open in the user's browser; anything else (a dropped file
  // arrives as a file:// navigation, a second window for our own page) is dropped.
  if ((u.starts_with("http://") || u.starts_with("https://")) &&
      webkit_navigation_action_is_user_gesture(action))
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// --- notifications: granted to our own page only -----------------------------

void initialiseNotificationPermissions(WebKitWebContext* context, gpointer) {
  // So the page sees 'granted' from its first load, without asking.
  WebKitSecurityOrigin* own = webkit_security_origin_new_for_uri("agrolik://localhost/");
  GList* allowed = g_list_append(nullptr, own);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(own);
}

gboolean permissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;  // WebKit's default: refused
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && onOwnOrigin(uri)) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  return TRUE;
}

// --- the window title follows the page only while it shows an alarm ----------

void titleChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  const Shell* shell = static_cast<const Shell*>(data);
  if (!shell->window) return;
  const char* title = webkit_web_view_get_title(view);
  const bool alarm = title && std::string_view(title).starts_with(kAlarmMark);
  const std::string plain(shell->app->window.title);
  gtk_window_set_title(shell->window, alarm ? title : plain.c_str());
  // The page blinks its title. While the user is away the request for attention
  // stays until they come back to the window, rather than blinking along; while
  // they are at the window it simply follows the title.
  if (alarm) gtk_window_set_urgency_hint(shell->window, TRUE);
  else if (gtk_window_is_active(shell->window)) gtk_window_set_urgency_hint(shell->window, FALSE);
}

gboolean focusIn(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  return FALSE;
}

// --- start-up ----------------------------------------------------------------

std::string dataFolder(const char* base, std::string_view identifier, const char* what) {
  const std::string id(identifier);
  GChars path(g_build_filename(base, id.c_str(), nullptr));
  if (g_mkdir_with_parents(path.get(), 0700) != 0)
    throw StartError(std::string("cannot create the ") + what + " folder " + path.get() + ": " +
                         std::strerror(errno),
                     std::string("Nie można utworzyć folderu ") + path.get() +
                         ", w którym Agrolik trzyma swoje dane. Sprawdź, czy na dysku jest wolne miejsce "
                         "i czy możesz zapisywać w swoim folderze domowym, a potem uruchom program ponownie.");
  return path.get();
}

GdkPixbuf* iconPixbuf(const WindowIcon& icon) {
  return gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, 16, 16, 16 * 4, nullptr, nullptr);
}

gboolean closeAsked(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Shell*>(data)->closedByPlayer = true;
  return FALSE;  // closes as always; what follows is decided once the page is committed
}

void windowDestroyed(GtkWidget*, gpointer data) {
  Shell* shell = static_cast<Shell*>(data);
  shell->window = nullptr;
  shell->view = nullptr;
}

// The login setting could not be written: said in a window beside the page's, which
// goes on as it was.
void tellTrouble(GtkWindow* parent, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Agrolik");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// --- the main window, opened once and closed once ------------------------------

GtkWindow* openMainWindow(Shell& shell, const std::string& data, const std::string& cache, GpuProbe& gpu) {
  const AppContext& app = *shell.app;
  GPtr<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(), "base-cache-directory",
      cache.c_str(), nullptr)));
  if (!manager) throw StartError("cannot create the webview's data manager");
  GPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager.get()));
  if (!context) throw StartError("cannot create the webview context");

  webkit_web_context_register_uri_scheme(context.get(), kScheme, answerSchemeRequest, &shell, nullptr);
  g_signal_connect(context.get(), "initialize-notification-permissions",
                   G_CALLBACK(initialiseNotificationPermissions), nullptr);

  // The alarm sound starts from a timer, not from a click, and must play while
  // the user is away.
  GPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) throw StartError("cannot create the main window");
  shell.window = GTK_WINDOW(window);
  const WindowSettings& ws = app.window;
  const std::string title(ws.title);
  gtk_window_set_title(shell.window, title.c_str());
  gtk_window_set_role(shell.window, std::string(ws.label).c_str());
  gtk_window_set_default_size(shell.window, ws.width, ws.height);
  GdkGeometry limits{};
  limits.min_width = ws.minWidth;
  limits.min_height = ws.minHeight;
  gtk_window_set_geometry_hints(shell.window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(shell.window, ws.resizable);
  if (ws.centred) gtk_window_set_position(shell.window, GTK_WIN_POS_CENTER);
  if (app.windowIcon) {
    GPtr<GdkPixbuf> icon(iconPixbuf(*app.windowIcon));
    gtk_window_set_icon(shell.window, icon.get());
  }

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "website-policies", policies.get(), "user-content-manager",
                                            shell.channel->contentManager(), nullptr));
  if (!view) {
    gtk_widget_destroy(window);
    shell.window = nullptr;  // the close that follows a failed start has nothing to close
    throw StartError("cannot create the webview");
  }
  shell.view = WEBKIT_WEB_VIEW(view);
  // A file dropped on the window does nothing: the view is no drop target, so
  // neither WebKit nor the page ever sees the file.
  gtk_drag_dest_unset(view);

  g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
  gtk::watchDownloads(context.get(), shell.view);
  g_signal_connect(view, "permission-request", G_CALLBACK(permissionRequest), nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(titleChanged), &shell);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(focusIn), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(windowDestroyed), &shell);
  g_signal_connect(window, "delete-event", G_CALLBACK(closeAsked), &shell);

  gtk_container_add(GTK_CONTAINER(window), view);
  if (gpu.choice() == Compositing::Never)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(shell.view),
                                                      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  const std::string entry = std::string(kOrigin) + "/" + std::string(app.entryDocument);
  gtk::keepPageAlive(shell.view, shell.window, entry);
  webkit_web_view_load_uri(shell.view, entry.c_str());
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  shell.manager = std::move(manager);
  shell.context = std::move(context);
  return shell.window;
}

// Whatever ends the program: with the view and the website data gone, WebKit
// commits local storage and its processes end; the program waits for that (a
// little while at most), so the page's last change is on disk when it exits.
void closeMainWindow(Shell& shell) {
  gtk::closeWebKit(GTK_WIDGET(shell.window), shell.manager.get(), [&] {
    shell.context.reset();
    shell.manager.reset();
  });
}

}  // namespace

int runMainWindow(const AppContext& app) {
  GpuProbe gpu;  // looks while the window is being set up
  EntryPage page(*app.files, kOrigin, std::string("/").append(app.entryDocument));  // decodes meanwhile
  // Matches StartupWMClass in the .desktop entry, so the desktop pairs the two.
  g_set_prgname("agrolik");
  // Said on the command line, where a player without a desktop (ssh, a server) is
  // told what works there instead.
  if (!gtk_init_check(nullptr, nullptr))
    throw StartError("nie można otworzyć ekranu (DISPLAY ani WAYLAND_DISPLAY nie wskazuje pulpitu); bez pulpitu "
                     "uruchom agrolik-serve i otwórz w przeglądarce adres, który wypisze");
  const std::string productName(app.productName);
  g_set_application_name(productName.c_str());

  Shell shell;
  shell.app = &app;
  shell.entry = &page;

  // Local storage and the notification permission live here, under the
  // identifier, so they outlive the program and its updates.
  const std::string data = dataFolder(g_get_user_data_dir(), app.identifier, "data");
  const std::string cache = dataFolder(g_get_user_cache_dir(), app.identifier, "cache");
  gtk::PageChannel channel(data);
  shell.channel = &channel;
  channel.onTrouble([&](const std::string& text) { tellTrouble(shell.window, text); });
  const gtk::MainWindowHooks hooks{
      .open =
          [&] {
            shell.opened = true;
            // What passed while nothing watched is told before the page comes, which
            // then finds it in the hand-over for its note rather than ringing it.
            gtk::tellCatchUp(data, g_get_real_time() / 1000, "agrolik", [](const std::string& text) {
              GApplication* running = g_application_get_default();
              if (!running) return;
              GNotification* note = g_notification_new("Agrolik");
              // Names may hold markup characters; where the desktop shows the body as
              // text an escape shows as written, which is better than a forged message.
              gchar* escaped = g_markup_escape_text(text.c_str(), -1);
              g_notification_set_body(note, escaped);
              g_free(escaped);
              g_application_send_notification(running, "minione", note);
              g_object_unref(note);
            });
            return openMainWindow(shell, data, cache, gpu);
          },
      .close = [&] { closeMainWindow(shell); },
  };
  const int status = gtk::runAsOnlyInstance(std::string(app.identifier), data, hooks);
  // The page watched until now; what falls due from here on is the watcher's, or
  // passes unwatched and is told at the next start.
  if (shell.opened) gtk::markWatched(data, g_get_real_time() / 1000, {}, "agrolik");
  // Closed by the player while alarms run: the watcher takes over (returns only if it cannot).
  if (status == 0 && shell.closedByPlayer && channel.wantsWatch())
    gtk::continueOnWatch(*channel.schedule(), data, *app.files);
  return status;
}

int runLoginWatch(const AppContext& app) {
  const char* base = g_get_user_data_dir();
  const std::string data = std::string(base) + "/" + std::string(app.identifier);
  // No window and no web engine: with something to tell or to ring, the watcher
  // takes this process's place and, once it holds the program's place, tells and rings.
  const std::optional<watch::KeptSchedule> kept = gtk::readKeptSchedule(data, "agrolik");
  if (!kept || watch::catchUp(*kept, g_get_real_time() / 1000).nothingToDo()) return 0;
  gtk::continueOnLoginWatch(kept->schedule.sound, data, *app.files);
  return 1;
}

}  // namespace agrolik
