// The one thing every platform shell does: open the main window with its webview,
// serve the embedded page through agrolik::answer, and run the message loop.
#pragma once

#include "app/app_context.h"

namespace agrolik {

// Runs the main window until it is closed and returns the process exit status (0).
// Throws StartError when the window or the webview cannot be created; the caller
// turns that into the start-failure message.
int runMainWindow(const AppContext& app);

}  // namespace agrolik
