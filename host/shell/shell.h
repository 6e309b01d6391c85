// The one thing every platform shell does: open the main window with its webview,
// serve the embedded page through agrolik::answer, and run the message loop.
#pragma once

#include <string>

#include "app/app_context.h"

namespace agrolik {

// Runs the main window until it is closed and returns the process exit status (0).
// Throws StartError when the window or the webview cannot be created; the caller
// turns that into the start-failure message.
int runMainWindow(const AppContext& app);

// `agrolik --czuwanie`: keeps watch over the schedule the host kept, without a
// window or the web engine, in the program's one place; returns 0 at once when the
// program already runs or nothing is to come or to be told.
int runLoginWatch(const AppContext& app);

// Tells the player in a window of the platform that the program could not start:
// `advice` (Polish, what happened and what to do) and the technical line beneath.
// Returns once the player has closed it; where no window can be shown (no
// display) it returns at once, and stderr alone carries the failure.
void tellStartFailure(const StartError& error);

// Prints what the command line asked for (help, version, a usage error) where the
// person who started the program reads it.
void printForUser(const std::string& text, bool toStderr);

}  // namespace agrolik
