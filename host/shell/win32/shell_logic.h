// The decisions of the Windows shell that need no window: sizes at a given DPI,
// where the window goes, which links leave for the default browser, what the title
// bar shows, how a response is handed to WebView2. Kept apart so they can be tested
// without a webview.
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

// The response headers as WebView2 takes them: "Name: value" lines joined by CR LF.
std::wstring headerBlock(const Response& response);
const wchar_t* reasonPhrase(int status);

}  // namespace agrolik::win32
