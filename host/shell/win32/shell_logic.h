// The decisions of the Windows shell that need no window: sizes at a given DPI,
// where the window goes, which links leave for the default browser, what the title
// bar shows, how a response is handed to WebView2, which messages end the program.
// Kept apart so they can be tested without a webview.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "assets/request_handler.h"

namespace agrolik::win32 {

inline constexpr UINT kBaseDpi = 96;

// Logical pixels to physical ones at `dpi`, rounded to nearest.
int scaleToDpi(int logical, UINT dpi);

// The outer window rectangle of `outerWidth` x `outerHeight` centred on `workArea`;
// a window larger than the work area keeps its top-left corner (and so its title
// bar) inside it.
RECT centredIn(const RECT& workArea, int outerWidth, int outerHeight);

// Whether `uri` is on `origin` (scheme and host compared without regard to case).
bool isOnOrigin(std::wstring_view uri, std::wstring_view origin);

// http(s) addresses elsewhere than the application's origin open in the user's
// browser instead of replacing the page.
bool opensInDefaultBrowser(std::wstring_view uri, std::wstring_view origin);

// The page puts a bell in front of its title while an alarm is ringing: that title
// is shown in the title bar, any other one is replaced by the window's own title.
bool isAlarmTitle(std::wstring_view documentTitle);
std::wstring windowTitleFor(std::wstring_view documentTitle, std::wstring_view windowTitle);

// What the main window does with a message that may end the program. The webview's
// browser process writes local storage to disk on a timer of its own; only a
// webview that is closed, with its browser process waited for, is sure to have
// written the player's last change.
enum class Ending {
  None,             // not an ending, or a session end that was called off
  AllowSessionEnd,  // asked whether the session may end: yes, and nothing closes yet,
                    // since another program may still call it off
  CloseWebViewFirst,  // the window closed, or the session ending now (the process may
                      // be killed as soon as the message returns): close the webview
                      // and wait for its browser process, then the window goes
};
Ending endingFor(UINT message, WPARAM wParam);

// How long a close waits for the browser process: long enough for it to write,
// short enough that Windows does not yet list us as holding up a logout.
inline constexpr DWORD kBrowserExitWaitMs = 3000;

// Milliseconds left until `deadline` at `now` (GetTickCount64 values), 0 once past.
DWORD millisecondsLeft(ULONGLONG now, ULONGLONG deadline);

// The response headers as WebView2 takes them: "Name: value" lines joined by CR LF.
std::wstring headerBlock(const Response& response);
const wchar_t* reasonPhrase(int status);

}  // namespace agrolik::win32
