// One waitable timer armed to the next alarm's wall-clock time. An absolute due
// time follows changes of the system clock; the watch re-arms it anyway after a
// clock change or a resume, and fires whatever passed meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>

namespace agrolik::win32 {

class WatchTimer {
 public:
  WatchTimer();
  ~WatchTimer();
  WatchTimer(const WatchTimer&) = delete;
  WatchTimer& operator=(const WatchTimer&) = delete;

  // Signals `handle()` once at `unixMs` (ms since the Unix epoch, UTC).
  bool armAt(std::int64_t unixMs);
  void cancel();
  HANDLE handle() const { return timer_; }

 private:
  HANDLE timer_ = nullptr;
};

}  // namespace agrolik::win32
