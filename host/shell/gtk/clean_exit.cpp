/*
 * Carries out the bounded shutdown. QuitOnSignals turns SIGTERM, SIGINT and SIGHUP into one
 * g_application_quit. closeWebKit then destroys the window, waits for the web processes, asks the
 * data manager about local storage, releases the context and waits for every WebKit helper.
 * Helpers are found by scanning /proc for children of this process whose kernel name starts with
 * "WebKit". Each wait keeps running the default main context so that WebKit's messages still go
 * out.
 */
#include "shell/gtk/clean_exit.h"

#include <gtk/gtk.h>

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace agrolik::gtk {
namespace {

gboolean quitOnce(gpointer data) {
  // The flag is shared by all three signal sources, so only the first signal of any kind quits.
  // Returning CONTINUE keeps the sources installed, so later signals land here as well.
  static bool quitting = false;
  // A second signal while closing changes nothing: the close is bounded anyway.
  if (!quitting) {
    quitting = true;
    g_application_quit(G_APPLICATION(data));
  }
  return G_SOURCE_CONTINUE;
}

struct ProcessState {
  bool exists = false;
  char state = '?';
  pid_t parent = 0;
  std::string name;
};

// /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces and parentheses.
ProcessState readState(pid_t pid) {
  ProcessState s;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return s;
  // Uses rfind because the name may itself hold ")": for "12 (a) b) S 1" the name is "a) b" and
  // parsing resumes at " S 1".
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return s;
  s.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  long parent = 0;
  // Any failure leaves exists false, so a vanished process or an unreadable file counts as ended.
  if (!(rest >> s.state >> parent)) return s;
  s.parent = static_cast<pid_t>(parent);
  s.exists = true;
  return s;
}

bool isWebProcess(pid_t pid) { return readState(pid).name.starts_with("WebKitWebProces"); }

bool ended(pid_t pid) {
  const ProcessState s = readState(pid);
  // A zombie or dead entry counts as ended: the process still has an entry until it is reaped, but
  // it runs no more.
  return !s.exists || s.state == 'Z' || s.state == 'X';
}

}  // namespace

QuitOnSignals::QuitOnSignals(GApplication* application) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sources_.push_back(g_unix_signal_add(signal, quitOnce, application));
}

QuitOnSignals::~QuitOnSignals() {
  for (guint id : sources_) g_source_remove(id);
}

std::vector<pid_t> webkitProcesses() {
  std::vector<pid_t> found;
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  if (!dir) return found;
  const pid_t self = getpid();
  while (const char* entry = g_dir_read_name(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry, &end, 10);
    // Only all-digit names are process directories; every other entry is skipped.
    if (!end || *end != '\0' || pid <= 0) continue;
    const ProcessState s = readState(static_cast<pid_t>(pid));
    // The kernel keeps 15 characters of the name: "WebKitNetworkPr", "WebKitWebProces".
    if (s.exists && s.parent == self && std::string_view(s.name).starts_with("WebKit"))
      found.push_back(static_cast<pid_t>(pid));
  }
  g_dir_close(dir);
  return found;
}

bool settleLocalStorage(WebKitWebsiteDataManager* manager, std::chrono::milliseconds limit) {
  if (!manager) return true;
  // The answer may come after the limit, when this frame is gone: it lands in a flag
  // of its own that whichever of the two comes last frees.
  auto* answered = new std::shared_ptr<bool>(std::make_shared<bool>(false));
  const std::shared_ptr<bool> flag = *answered;
  webkit_website_data_manager_fetch(
      manager, WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GList* found = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
        g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        auto* answered = static_cast<std::shared_ptr<bool>*>(data);
        **answered = true;
        delete answered;
      },
      answered);
  const gint64 deadline = g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
  while (!*flag && g_get_monotonic_time() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2 * 1000);
  return *flag;
}

void closeWebKit(GtkWidget* window, WebKitWebsiteDataManager* manager, const std::function<void()>& release) {
  using std::chrono::milliseconds;
  // Listed before the window goes, while every helper is still a findable child; after that only
  // their ends are checked.
  const std::vector<pid_t> helpers = webkitProcesses();
  if (window) {
    std::vector<pid_t> web;
    std::copy_if(helpers.begin(), helpers.end(), std::back_inserter(web), isWebProcess);
    gtk_widget_destroy(window);
    // Destroying the view ends its web process. Waiting for it first lets its last writes leave
    // before storage is settled.
    waitForProcesses(web, milliseconds(1000));
  }
  settleLocalStorage(manager, milliseconds(1000));
  // The context and data manager are dropped only after the view is gone and storage has settled;
  // this lets the network process commit and end, within 3 s.
  release();
  waitForProcesses(helpers, milliseconds(3000));
}

bool waitForProcesses(const std::vector<pid_t>& pids, std::chrono::milliseconds limit) {
  const gint64 deadline = g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
  for (;;) {
    // WebKit's messages to its processes go out from this thread's main context.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // An empty list returns true after a single drain.
    if (std::all_of(pids.begin(), pids.end(), ended)) return true;
    if (g_get_monotonic_time() >= deadline) return false;
    g_usleep(10 * 1000);
  }
}

}  // namespace agrolik::gtk
