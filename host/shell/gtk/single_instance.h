// One program per player on Linux. A second start on the same session bus hands
// over to the running program (GtkApplication's D-Bus activation), which brings its
// window to the front, and ends with status 0. Whatever the bus, only one process
// at a time writes the data folder: it holds an flock on a file there for its whole
// life, so two copies on different buses (or with none) never both write. A start
// that cannot get the lock says so in a dialog and ends without opening a window.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/gtk/data_folder_lock.h"

namespace agrolik::gtk {

struct MainWindowHooks {
  // Makes and shows the main window; throws StartError. Called once.
  std::function<GtkWindow*()> open;
  // Closes the window if it is still open and returns once what the page stored is
  // written (bounded). Called once, as the program ends, however it ends.
  std::function<void()> close;
};

// Runs the program as the only one for `identifier` and `dataFolder`; returns the
// process exit status. GTK must already be initialised.
int runAsOnlyInstance(const std::string& identifier, const std::string& dataFolder, const MainWindowHooks& hooks);

// Restored if minimised, raised and focused; asks for attention instead when the
// desktop does not give it the focus.
void bringToFront(GtkWindow* window);

// "Agrolik już działa.": the dialog of a start that found another copy it could not reach.
void tellAlreadyRunning();

}  // namespace agrolik::gtk
