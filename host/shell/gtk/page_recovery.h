// The main window's page brought back when its web process dies (killed, out of
// memory, a crash in WebKit or a graphics driver). Without this WebKitGTK leaves
// the last picture on the screen and nothing in it answers: a dead program that
// looks alive, whose alarms never ring.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace agrolik::gtk {

// Watches `view` (in `window`) for as long as it lives. When its web process ends
// unexpectedly the page at `entryUri` is loaded again at once, marked as restored;
// the third time within a minute the player is asked instead of a reload loop.
void keepPageAlive(WebKitWebView* view, GtkWindow* window, const std::string& entryUri);

}  // namespace agrolik::gtk
