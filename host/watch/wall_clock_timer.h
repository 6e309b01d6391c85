// One timer armed to a moment of the wall clock, as the page's alarms are. A timer
// of the monotonic clock would stand still while the machine sleeps and miss a
// change of the clock; this one (timerfd on CLOCK_REALTIME, absolute, cancelled when
// the clock is set) wakes at the due moment, at resume when it passed in sleep, and
// at any change of the clock, after which the owner simply arms it again.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>

namespace agrolik::watch {

class WallClockTimer {
 public:
  explicit WallClockTimer(std::function<void()> wake);
  ~WallClockTimer();
  WallClockTimer(const WallClockTimer&) = delete;
  WallClockTimer& operator=(const WallClockTimer&) = delete;

  // Wakes at `dueMs` (ms since the Unix epoch), or at once when that has passed.
  bool armAt(std::int64_t dueMs);
  void disarm();

 private:
  static gboolean readable(gint fd, GIOCondition, gpointer self);
  std::function<void()> wake_;
  int fd_ = -1;
  guint source_ = 0;
};

}  // namespace agrolik::watch
