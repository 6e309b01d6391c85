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

bool AlarmWatch::shouldWatch(std::int64_t nowMs) const {
  return schedule_.ringAfterClose &&
         std::any_of(schedule_.alarms.begin(), schedule_.alarms.end(), [&](const Alarm& a) { return a.dueMs > nowMs; });
}

void AlarmWatch::startWatch(std::int64_t nowMs) {
  pending_.clear();
  // Alarms already due were the page's to ring while it was open.
  for (const Alarm& a : schedule_.alarms)
    if (a.dueMs > nowMs) pending_.push_back(a);
  std::stable_sort(pending_.begin(), pending_.end(), [](const Alarm& a, const Alarm& b) { return a.dueMs < b.dueMs; });
  watching_ = true;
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
