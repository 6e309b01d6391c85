// What the Windows program does when a process of its webview fails: the page's
// renderer gone, the page is loaded again; the browser process gone (and with it
// the controller, and everything the runtime held), a new environment and
// controller are made. Either way the page comes back marked as restored and reads
// its alarms from the settings record. How often before the player is asked
// instead is PageCrashes's rule.
#pragma once

#include <windows.h>

namespace agrolik::win32 {

enum class Recovery { None, ReloadPage, NewWebView };

// For a ProcessFailed kind (as the runtime numbers them). A renderer that only
// hangs is left alone: the runtime may yet get it going, and a reload would lose
// nothing the page has not stored but would interrupt a page that is merely slow.
Recovery recoveryFor(int processFailedKind);

// The third failure within a minute: a message box over `owner` asking whether to
// try again (true) or close the program (false).
bool askToTryAgain(HWND owner);

// The page's process could not be brought back: told, then the program closes.
void tellRecoveryFailed(HWND owner, const char* technical);

}  // namespace agrolik::win32
