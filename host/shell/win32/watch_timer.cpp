#include "shell/win32/watch_timer.h"

#include "shell/win32/watch_text.h"

namespace agrolik::win32 {

WatchTimer::WatchTimer() {
  // A synchronization timer: each expiry wakes one wait, then it is unsignalled again.
  timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

WatchTimer::~WatchTimer() {
  if (timer_) CloseHandle(timer_);
}

bool WatchTimer::armAt(std::int64_t unixMs) {
  if (!timer_) return false;
  const FILETIME ft = fileTimeOf(unixMs);
  LARGE_INTEGER due;
  due.LowPart = ft.dwLowDateTime;
  due.HighPart = static_cast<LONG>(ft.dwHighDateTime);  // positive: an absolute time
  return SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != FALSE;
}

void WatchTimer::cancel() {
  if (timer_) CancelWaitableTimer(timer_);
}

}  // namespace agrolik::win32
