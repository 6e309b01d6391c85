/*
 * Handles the thread's messages while waiting for `done()`, so the runtime's callbacks that make
 * it true can run, and gives up once a fixed deadline passes.
 */
#include "shell/win32/start_deadline.h"

#include "shell/win32/shell_logic.h"

namespace agrolik::win32 {

StartWait handleMessagesUntil(const std::function<bool()>& done, DWORD limitMs) {
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return StartWait::LoopEnded;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      // Checked after each dispatch, because the callback that finishes the start runs inside one.
      if (done()) return StartWait::Done;
    }
    const DWORD left = millisecondsLeft(GetTickCount64(), deadline);
    if (left == 0) return StartWait::TimedOut;
    // Sleeps until input arrives or the time left runs out, so the loop does not spin.
    MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return StartWait::Done;
}

}  // namespace agrolik::win32
