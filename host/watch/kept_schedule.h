// The schedule the host keeps in its data folder, so that the watch can come back
// without the window (at login, after a restart) and tell what fell due while no
// process of ours watched. The page's record stays the authority: each schedule it
// sends replaces the kept one. The file is read as untrusted as the page's
// messages: the same bounds, the same checks (the schedule inside is read by
// parseMessage), and anything damaged, empty, too big or of a newer format is
// ignored as a whole. No platform code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "watch/alarm_message.h"
#include "watch/alarm_watch.h"

namespace agrolik::watch {

inline constexpr const char* kKeptFileName = "kept-schedule.json";
// The format this program writes; a file of a later one is left alone, unread.
inline constexpr int kKeptFormat = 1;
// An alarm at most this late when the watch comes back rings as due: a slow login
// is no reason to call it missed.
inline constexpr std::int64_t kLateRingMs = 60'000;
// The schedule as the page may send it, and the two lists of names and due times
// (a name is at most 800 bytes of UTF-8, with its escapes and number about 1 KiB).
inline constexpr std::size_t kMaxKeptBytes = kMaxScheduleBytes + (kMaxFiredKept + kMaxAlarms) * 1024;

struct KeptSchedule {
  Schedule schedule;
  // Up to when a process of ours watched over the schedule (the page in its window,
  // or the watcher): an alarm due later than this and not fired passed unwatched.
  std::int64_t watchedUntilMs = 0;
  std::vector<Alarm> fired;   // rung by the watcher since the page last sent its schedule
  std::vector<Alarm> missed;  // told as missed, waiting for the page's note
};

std::string keptJson(const KeptSchedule& kept);

enum class KeptFault { Empty, TooLarge, Damaged, NewerFormat };

struct KeptRejected {
  KeptFault fault;
  std::string detail;  // for the one log line
};

std::variant<KeptSchedule, KeptRejected> readKept(std::string_view text);

// "empty", "too big", "damaged", "of a newer format".
const char* keptFaultName(KeptFault fault);

// What the watch does when it comes back at `nowMs` over a kept schedule.
struct CatchUp {
  // Passed while nothing watched, longer ago than kLateRingMs, neither fired nor
  // told before: told once, never rung.
  std::vector<Alarm> missed;
  // The alarms to ring: those still to come and those due within the last minute
  // (rung at once), earliest first. The sound and settings are the kept ones.
  Schedule watched;
  // AlarmWatch::startWatch with this rings exactly `watched`.
  std::int64_t watchFromMs = 0;
  bool nothingToDo() const { return missed.empty() && watched.alarms.empty(); }
};

CatchUp catchUp(const KeptSchedule& kept, std::int64_t nowMs);

// The kept schedule after the catch-up was told at `nowMs`: the told alarms wait for
// the page's note, and everything up to now counts as watched.
void recordCatchUp(KeptSchedule& kept, const CatchUp& done, std::int64_t nowMs);

// The kept schedule after a process watched until `nowMs` and rang `firedNow`: those
// join the fired list once each (the oldest give way beyond its bound), so a later
// start neither rings nor tells them again.
void recordWatched(KeptSchedule& kept, std::int64_t nowMs, const std::vector<Alarm>& firedNow);

// The answer to the page's question what happened while it was away, as
// firedListJson with two more members: "minione", told as missed (for its note,
// never rung), and "odZalogowania", whether the watch starts at login as the disk
// says (left out where that is unknown).
std::string handOverJson(const std::vector<Alarm>& fired, const std::vector<Alarm>& missed,
                         std::optional<bool> watchAtLogin);

// An alarm's due time as the player's clock shows it.
struct LocalTime {
  int weekday = 0;  // 0 Monday … 6 Sunday
  int hour = 0, minute = 0;
};

// The most names one notification lists; the rest are counted.
inline constexpr std::size_t kMaxNamesTold = 6;

// "Gdy Agrolik nie czuwał, minęły terminy: Pszenica (wt. 14:35), Surmia (wt. 20:20)."
std::string catchUpText(const std::vector<Alarm>& missed, const std::function<LocalTime(std::int64_t)>& localTime);

}  // namespace agrolik::watch
