// Ending on purpose without losing the page's last change. WebKitGTK keeps local
// storage in its network process and commits it to SQLite on a timer (about half a
// second after the first change of a batch); the storage is committed at once when
// the page's web view and the website data go away, and the network process then
// ends. So every way out (the window closed, SIGTERM, SIGINT, SIGHUP, the session's
// end) goes through the same close: the view destroyed, the context and data manager
// released, and the program waits for WebKit's processes to finish before exiting.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <vector>

namespace agrolik::gtk {

// While it lives, SIGTERM, SIGINT and SIGHUP quit the application the way closing
// its window does.
class QuitOnSignals {
 public:
  explicit QuitOnSignals(GApplication* application);
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  std::vector<guint> sources_;
};

// WebKit's processes started by this one (the web and network processes).
std::vector<pid_t> webkitProcesses();

// Runs the default main context until every process in `pids` has ended, at most
// for `limit`. Returns whether they all ended.
bool waitForProcesses(const std::vector<pid_t>& pids, std::chrono::milliseconds limit);

// The web process's last writes reach the network process on a connection of their
// own; a question about local storage is answered from the same storage queue, so
// once it is answered (or after `limit`) they have been taken in. Returns whether it was.
bool settleLocalStorage(WebKitWebsiteDataManager* manager, std::chrono::milliseconds limit);

// Closes the main window's web view, then releases the website data (`release`
// drops the program's last references to the context and the data manager) and
// waits for WebKit's processes to end, each step bounded.
void closeWebKit(GtkWidget* window, WebKitWebsiteDataManager* manager, const std::function<void()>& release);

}  // namespace agrolik::gtk
