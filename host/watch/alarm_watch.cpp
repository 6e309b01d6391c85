#include "watch/alarm_watch.h"

#include <chrono>
#include <cstdio>

#include <algorithm>

namespace agrolik::watch {

void AlarmWatch::scheduleReceived(Schedule schedule) {
  schedule_ = std::move(schedule);
  if (handedOver_) {
    fired_.clear();
    handedOver_ = false;
  }
}

bool AlarmWatch::shouldWatch() const { return schedule_.ringAfterClose && !schedule_.alarms.empty(); }

void AlarmWatch::startWatch() {
  // The page sends a schedule with each change, the ringing of an alarm included, so
  // an alarm in it has not rung, however long ago it fell due: one that fell due while
  // the window was closing rings at the watch's first look.
  pending_ = schedule_.alarms;
  std::stable_sort(pending_.begin(), pending_.end(), [](const Alarm& a, const Alarm& b) { return a.dueMs < b.dueMs; });
  watching_ = true;
}

void AlarmWatch::startWatch(std::int64_t fromMs) {
  startWatch();
  std::erase_if(pending_, [&](const Alarm& a) { return a.dueMs <= fromMs; });
}

void AlarmWatch::stopWatch() {
  pending_.clear();
  watching_ = false;
}

const Alarm* AlarmWatch::next() const { return pending_.empty() ? nullptr : &pending_.front(); }

std::vector<Alarm> AlarmWatch::takeDue(std::int64_t nowMs) {
  const auto end = std::find_if(pending_.begin(), pending_.end(), [&](const Alarm& a) { return a.dueMs > nowMs; });
  std::vector<Alarm> due(pending_.begin(), end);
  pending_.erase(pending_.begin(), end);
  fired_.insert(fired_.end(), due.begin(), due.end());
  if (fired_.size() > kMaxFiredKept) fired_.erase(fired_.begin(), fired_.end() - kMaxFiredKept);
  // What fired now is news to the page: it must be handed over before a schedule clears it.
  if (!due.empty()) handedOver_ = false;
  return due;
}

std::string AlarmWatch::handOverFired() {
  handedOver_ = true;
  return firedListJson(fired_);
}

std::string dueWords(const CalendarTime& due, const CalendarTime& now) {
  using namespace std::chrono;
  const auto day = [](const CalendarTime& t) {
    return sys_days(year(t.year) / month(static_cast<unsigned>(t.month)) / static_cast<unsigned>(t.day));
  };
  char clock[16];
  std::snprintf(clock, sizeof clock, "o %02d:%02d", due.hour, due.minute);
  const auto apart = (day(due) - day(now)).count();
  if (apart == 0) return clock;
  if (apart == 1) return std::string("jutro ") + clock;
  char date[16];
  std::snprintf(date, sizeof date, "%02d.%02d ", due.day, due.month);
  return date + std::string(clock);
}

}  // namespace agrolik::watch
