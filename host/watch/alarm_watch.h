// The alarms the host keeps once the window is closed: which ones still wait, when
// the next falls due, which have fired, and what the page is told of them when it
// comes back. Time is given by the caller (ms since the Unix epoch), never read
// here, so every step can be tried with any clock. No platform code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "watch/alarm_message.h"

namespace agrolik::watch {

class AlarmWatch {
 public:
  // The page's latest schedule. The first one after the page has been handed the
  // fired list means the page has recorded them: the list is emptied.
  void scheduleReceived(Schedule schedule);

  // Whether closing the window at `nowMs` keeps the program on watch: the player
  // wants it and at least one alarm is still to come.
  bool shouldWatch() const;

  // The window has gone: the alarms still to come are watched from now on.
  void startWatch();
  // Only the alarms due after `fromMs`: a watch resumed from a kept schedule, whose
  // earlier alarms were dealt with already.
  void startWatch(std::int64_t fromMs);
  // The window is back: its page rings what is left.
  void stopWatch();
  bool watching() const { return watching_; }

  // The alarm that falls due next, if any is watched.
  const Alarm* next() const;

  // The watched alarms due at `nowMs` (also those whose time passed while the
  // machine slept), earliest first; they count as fired from now on.
  std::vector<Alarm> takeDue(std::int64_t nowMs);

  // On watch with nothing left to ring: the program's work is done.
  bool finished() const { return watching_ && pending_.empty(); }

  // The watched alarms still to come, earliest first.
  const std::vector<Alarm>& pending() const { return pending_; }
  Sound sound() const { return schedule_.sound; }

  // The answer to the page's question what fired while it was away; from now on
  // the next schedule clears the list.
  std::string handOverFired();
  const std::vector<Alarm>& fired() const { return fired_; }

 private:
  Schedule schedule_;
  std::vector<Alarm> pending_;  // sorted by due time
  std::vector<Alarm> fired_;
  bool watching_ = false, handedOver_ = false;
};

// A date and time on the player's wall clock.
struct CalendarTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};

// When an alarm rings, as the tray and the quit question say it after its name:
// "o 20:20" today, "jutro o 20:20" tomorrow, "20.12 o 20:20" later (or earlier),
// so an alarm of tomorrow is never taken for one of tonight.
std::string dueWords(const CalendarTime& due, const CalendarTime& now);

// The most fired alarms kept for the page: a few watches' worth.
inline constexpr std::size_t kMaxFiredKept = 4 * kMaxAlarms;

}  // namespace agrolik::watch
