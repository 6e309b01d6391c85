/*
 * Counts page deaths in a sliding minute: under three within 60 s reloads, the third clears and
 * tells.
 */
#include "app/page_crashes.h"

namespace agrolik {

PageCrashes::Answer PageCrashes::crashed(std::int64_t nowMs) {
  while (!times_.empty() && nowMs - times_.front() >= kWindowMs) times_.pop_front();
  times_.push_back(nowMs);
  if (static_cast<int>(times_.size()) < kLimit) return Answer::Reload;
  times_.clear();
  return Answer::TellPlayer;
}

}  // namespace agrolik
