/*
 * Wraps a timerfd on the real-time clock in a GLib main-loop source: the constructor creates the
 * descriptor and registers readable, which calls the owner's wake callback. armAt and disarm set
 * the time. If creation fails, fd_ stays -1, so arming returns false and disarm does nothing.
 */
#include "watch/wall_clock_timer.h"

#include <errno.h>
#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace agrolik::watch {

WallClockTimer::WallClockTimer(std::function<void()> wake) : wake_(std::move(wake)) {
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) {
    std::fprintf(stderr, "agrolik-watch: no timer: %s\n", std::strerror(errno));
    return;
  }
  source_ = g_unix_fd_add(fd_, G_IO_IN, readable, this);
}

WallClockTimer::~WallClockTimer() {
  if (source_) g_source_remove(source_);
  if (fd_ >= 0) close(fd_);
}

bool WallClockTimer::armAt(std::int64_t dueMs) {
  if (fd_ < 0) return false;
  itimerspec when{};
  // 0 would disarm: the earliest moment the clock can name stands for "now".
  if (dueMs <= 0) dueMs = 1;
  when.it_value.tv_sec = static_cast<time_t>(dueMs / 1000);
  // Example: 1500 ms gives 1 s and 500000000 ns.
  when.it_value.tv_nsec = static_cast<long>(dueMs % 1000) * 1'000'000;
  return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

void WallClockTimer::disarm() {
  if (fd_ < 0) return;
  itimerspec none{};
  timerfd_settime(fd_, 0, &none, nullptr);
}

gboolean WallClockTimer::readable(gint fd, GIOCondition, gpointer data) {
  auto* self = static_cast<WallClockTimer*>(data);
  std::uint64_t expirations = 0;
  // ECANCELED: the clock was set. Either way the owner looks at the clock afresh.
  const ssize_t n = read(fd, &expirations, sizeof expirations);
  // A wake-up with nothing to read is ignored; any other result, including a cancelled read, calls
  // wake_.
  if (n < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
  self->wake_();
  return G_SOURCE_CONTINUE;
}

}  // namespace agrolik::watch
