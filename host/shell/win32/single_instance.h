// One program per player on Windows: a named mutex per user says whether a copy
// already runs; a second start asks that copy's window to come to the front (a
// registered window message, after allowing it to take the foreground) and ends.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

namespace agrolik::win32 {

// "Local\<identifier>.<user SID>": one name per user and session; another user
// started in the same session (runas) has a name, and a data folder, of their own.
std::wstring instanceMutexName(std::wstring_view identifier, std::wstring_view userSid);

// The current user's SID as text ("S-1-5-21-..."), or "" when it cannot be read.
std::wstring currentUserSid();

// The main window's class: one per user ("AgrolikMainWindow.<SID>"), so that a second
// start finds its own user's window, never that of another user in the same desktop
// session (runas).
std::wstring mainWindowClass(std::wstring_view userSid);

// The hidden window that keeps watch with the main window closed, one per user for the
// same reason; a second start looks for it when the main window is not there.
std::wstring watchWindowClass(std::wstring_view userSid);

// The message a second start sends to the running copy's main window, and the
// answer that window gives once it has come to the front.
UINT bringToFrontMessage();
inline constexpr LRESULT kBroughtToFront = 0x41677;
// The answer of a copy whose webview is still starting: the second start waits
// for it to be up (or to fail and let go of the mutex) instead of ending.
inline constexpr LRESULT kStillStarting = 0x41678;

enum class Start {
  First,       // no other copy: this one runs, holding the mutex
  HandedOver,  // the running copy's window came to the front: end with status 0
  Unreachable,  // a copy holds the mutex but no window answered in time
  Running       // a copy holds the mutex and was left alone (a start on watch at login)
};

// What a start does when another copy runs: brings its window (a start by the
// player), or leaves it alone (the watch's start at login, which has nothing to show).
enum class WhenRunning { BringItsWindow, LeaveIt };

class SingleInstance {
 public:
  // Claims the mutex, or hands the start over to the window of class `windowClass`
  // of the copy that holds it. A copy that is closing lets go of the mutex within
  // `patience`, and this one then runs; a copy that says it is still starting is
  // waited for up to `startingPatience` (its own bounded start, plus a margin).
  // A mutex this user may not open (held by an elevated copy) is a copy running.
  SingleInstance(std::wstring_view identifier, const wchar_t* windowClass, std::chrono::milliseconds patience,
                 std::chrono::milliseconds startingPatience = std::chrono::milliseconds(0),
                 WhenRunning whenRunning = WhenRunning::BringItsWindow);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Start start() const { return start_; }

 private:
  HANDLE mutex_ = nullptr;
  Start start_ = Start::First;
};

// What the running copy does with the message: restored if minimised, shown and
// brought to the foreground; its taskbar button flashes when Windows refuses that.
void bringToFront(HWND window);

// "Agrolik już działa.": said when the running copy's window could not be reached.
void tellAlreadyRunning();

}  // namespace agrolik::win32
