// The webview's start is bounded. WebView2 gets ready through callbacks from its
// runtime, and a runtime that never calls back (a known way for it to fail) would
// otherwise leave a hidden window waiting for ever: no window for the player, and
// every later start handed over to it. After the limit the start fails like any
// other: told in a window, the single-instance claim let go, a non-zero status.
#pragma once

#include <windows.h>

#include <functional>

namespace agrolik::win32 {

// A cold first start on a slow machine (a hard disk, an antivirus scanning the
// runtime's files as they load, the user-data folder made for the first time) takes
// WebView2 several seconds, a quarter of a minute at the very worst; twice that is
// still not reached by a start that will ever finish, and a player left longer with
// no window takes the program for broken anyway.
inline constexpr DWORD kStartLimitMs = 30000;

enum class StartWait { Done, TimedOut, LoopEnded };

// Handles the thread's messages until `done()` holds, at most `limitMs`. A WM_QUIT
// met on the way ends the wait (LoopEnded).
StartWait handleMessagesUntil(const std::function<bool()>& done, DWORD limitMs);

}  // namespace agrolik::win32
