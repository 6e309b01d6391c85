/*
 * Writes the kept schedule as JSON and reads it back under the bounds the page's messages get. It
 * then works out what a returning watch rings and what it only tells. readKept checks size,
 * emptiness, nesting, version and both lists, and passes the inner schedule through parseMessage.
 * catchUp splits the unwatched alarms at kLateRingMs into missed and still-to-ring, with a
 * watchFromMs that matches AlarmWatch::startWatch. recordCatchUp and recordWatched fold results
 * back into the record, and catchUpText words the missed alarms.
 */
#include "watch/kept_schedule.h"

#include "watch/alarm_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace agrolik::watch {
namespace {

using nlohmann::json;

// The file, its schedule, the schedule's list of alarms, one alarm.
constexpr int kMaxDepth = 4;

// Thrown from the parse callback so the parse stops before a deep nesting is built; readKept turns
// it into Damaged.
struct TooDeep : std::runtime_error {
  TooDeep() : std::runtime_error("nested deeper than the file goes") {}
};

// Accepts whole numbers whether the parser stored them signed or unsigned; fractions are refused.
bool isInteger(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

json alarmList(const std::vector<Alarm>& alarms) {
  json list = json::array();
  for (const Alarm& a : alarms) list.push_back({{"nazwa", a.name}, {"termin", a.dueMs}});
  return list;
}

// A list of names and due times, as the page's alarms are checked; false when any
// entry is not one.
bool readAlarmList(const json& list, std::size_t most, std::vector<Alarm>& out, std::string& why) {
  if (!list.is_array() || list.size() > most) {
    why = "not a list of at most " + std::to_string(most);
    return false;
  }
  for (const json& e : list) {
    const auto name = e.is_object() ? e.find("nazwa") : e.end();
    const auto due = e.is_object() ? e.find("termin") : e.end();
    // A number written with a fraction or exponent is refused as a due time, even when its value
    // is whole.
    if (!e.is_object() || name == e.end() || !name->is_string() || due == e.end() || !due->is_number_integer()) {
      why = "an entry is not a name and a due time";
      return false;
    }
    const std::string& text = name->get_ref<const std::string&>();
    const std::int64_t ms = due->get<std::int64_t>();
    const std::size_t units = utf16Units(text);
    // An empty name, a due time at or before the epoch, or one past kLatestDueMs fails the whole
    // list, not just the entry.
    if (units == 0 || units > kMaxNameUnits || ms <= 0 || ms > kLatestDueMs) {
      why = "an entry's name or due time is out of bounds";
      return false;
    }
    out.push_back(Alarm{text, ms});
  }
  return true;
}

// Alarm equality compares name and due time both, so a renamed alarm at the same time counts as a
// different one.
bool contains(const std::vector<Alarm>& list, const Alarm& a) {
  return std::find(list.begin(), list.end(), a) != list.end();
}

void byDueTime(std::vector<Alarm>& alarms) {
  std::stable_sort(alarms.begin(), alarms.end(), [](const Alarm& a, const Alarm& b) { return a.dueMs < b.dueMs; });
}

// The schedule's text for each sound, written into the kept file that readKept later hands to
// parseMessage.
const char* soundText(Sound sound) {
  switch (sound) {
    case Sound::Kogut: return "kogut.mp3";
    case Sound::Krowa: return "krowa.mp3";
    case Sound::Own: return "wlasny";
    case Sound::None: return "";
  }
  return "";
}

KeptRejected damaged(std::string detail) { return KeptRejected{KeptFault::Damaged, std::move(detail)}; }

}  // namespace

std::string keptJson(const KeptSchedule& kept) {
  json schedule = {{"v", 1},
                   {"typ", "alarmy"},
                   {"dzwonPoZamknieciu", kept.schedule.ringAfterClose},
                   {"dzwiek", soundText(kept.schedule.sound)},
                   {"alarmy", alarmList(kept.schedule.alarms)}};
  if (kept.schedule.watchAtLogin) schedule["czuwajOdZalogowania"] = *kept.schedule.watchAtLogin;
  // The file's own "v" is kKeptFormat, apart from the inner schedule's "v" of 1.
  return json{{"v", kKeptFormat},
              {"czuwanoDo", kept.watchedUntilMs},
              {"rozklad", std::move(schedule)},
              {"wystrzelone", alarmList(kept.fired)},
              {"minione", alarmList(kept.missed)}}
      .dump();
}

std::variant<KeptSchedule, KeptRejected> readKept(std::string_view text) {
  if (text.size() > kMaxKeptBytes) return KeptRejected{KeptFault::TooLarge, "over " + std::to_string(kMaxKeptBytes) + " bytes"};
  // A file of only whitespace is reported as Empty, not as Damaged.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return KeptRejected{KeptFault::Empty, "no text"};
  json file;
  try {
    // Four levels of containers are allowed, as kMaxDepth's comment lists them. A container opened
    // deeper throws TooDeep.
    file = json::parse(text, [](int depth, json::parse_event_t event, json&) {
      if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
          depth >= kMaxDepth)
        throw TooDeep();
      return true;
    });
  } catch (const json::exception& e) {
    return damaged(e.what());
  } catch (const TooDeep& e) {
    return damaged(e.what());
  }
  if (!file.is_object()) return damaged("not an object");
  const auto version = file.find("v");
  if (version == file.end() || !isInteger(*version)) return damaged("v is not a whole number");
  // Compared as unsigned first: a huge version is as newer as 2 is.
  if (version->is_number_unsigned() ? version->get<std::uint64_t>() > kKeptFormat
                                    : version->get<std::int64_t>() > kKeptFormat)
    return KeptRejected{KeptFault::NewerFormat, "v is " + version->dump()};
  // Only v of at most kKeptFormat reaches this check. Zero or a negative version is Damaged, not
  // NewerFormat; for example, v 2 is newer and v 0 is damaged.
  if (version->get<std::int64_t>() != kKeptFormat) return damaged("v is " + version->dump());

  KeptSchedule kept;
  const auto schedule = file.find("rozklad");
  if (schedule == file.end() || !schedule->is_object()) return damaged("rozklad is not an object");
  // The very checks the page's messages get.
  Message message = parseMessage(schedule->dump());
  if (auto* r = std::get_if<Rejected>(&message)) return damaged("rozklad: " + r->detail);
  // A well-formed message of another kind, such as an own sound, is still refused here.
  if (auto* s = std::get_if<Schedule>(&message)) kept.schedule = std::move(*s);
  else return damaged("rozklad is not a schedule");

  // Zero is allowed, unlike an alarm's due time, and means nothing has been watched yet.
  const auto until = file.find("czuwanoDo");
  if (until == file.end() || !until->is_number_integer() || until->get<std::int64_t>() < 0 ||
      until->get<std::int64_t>() > kLatestDueMs)
    return damaged("czuwanoDo is not a time");
  kept.watchedUntilMs = until->get<std::int64_t>();

  std::string why;
  const auto fired = file.find("wystrzelone");
  // why is filled by readAlarmList only on failure; each list holds at most kMaxFiredKept entries.
  if (fired == file.end() || !readAlarmList(*fired, kMaxFiredKept, kept.fired, why)) return damaged("wystrzelone: " + why);
  const auto missed = file.find("minione");
  if (missed == file.end() || !readAlarmList(*missed, kMaxFiredKept, kept.missed, why)) return damaged("minione: " + why);
  return kept;
}

std::string handOverJson(const std::vector<Alarm>& fired, const std::vector<Alarm>& missed,
                         std::optional<bool> watchAtLogin) {
  json answer = {{"v", 1}, {"wystrzelone", alarmList(fired)}, {"minione", alarmList(missed)}};
  if (watchAtLogin) answer["odZalogowania"] = *watchAtLogin;
  return answer.dump();
}

const char* keptFaultName(KeptFault fault) {
  switch (fault) {
    case KeptFault::Empty: return "empty";
    case KeptFault::TooLarge: return "too big";
    case KeptFault::Damaged: return "damaged";
    case KeptFault::NewerFormat: return "of a newer format";
  }
  return "unreadable";
}

// Example: with nowMs 1,000,000 and watchedUntilMs 900,000, lateFrom and watchFromMs are 940,000.
// An alarm due at 880,000 is skipped, one at 920,000 is missed, and one at 950,000 is watched.
CatchUp catchUp(const KeptSchedule& kept, std::int64_t nowMs) {
  CatchUp out;
  out.watched.ringAfterClose = kept.schedule.ringAfterClose;
  out.watched.sound = kept.schedule.sound;
  out.watched.watchAtLogin = kept.schedule.watchAtLogin;
  const std::int64_t lateFrom = nowMs - kLateRingMs;
  out.watchFromMs = std::max(kept.watchedUntilMs, lateFrom);
  for (const Alarm& a : kept.schedule.alarms) {
    // Someone of ours watched over it (the page rang it, or the watcher did), or it
    // was told already.
    if (a.dueMs <= kept.watchedUntilMs || contains(kept.fired, a) || contains(kept.missed, a)) continue;
    // An alarm due exactly at lateFrom is missed, matching startWatch(fromMs), which drops dueMs
    // <= fromMs.
    if (a.dueMs <= lateFrom) out.missed.push_back(a);
    else out.watched.alarms.push_back(a);
  }
  // The sort is stable, so alarms with equal due times keep their schedule order.
  byDueTime(out.missed);
  byDueTime(out.watched.alarms);
  return out;
}

// Adds each alarm not yet in `list`; beyond kMaxFiredKept the oldest give way.
static void appendOnceBounded(std::vector<Alarm>& list, const std::vector<Alarm>& more) {
  // Duplicates are judged by name and due time together. New alarms go to the back, so trimming
  // the front drops the oldest.
  for (const Alarm& a : more)
    if (!contains(list, a)) list.push_back(a);
  if (list.size() > kMaxFiredKept) list.erase(list.begin(), list.end() - kMaxFiredKept);
}

void recordCatchUp(KeptSchedule& kept, const CatchUp& done, std::int64_t nowMs) {
  appendOnceBounded(kept.missed, done.missed);
  // std::max keeps watchedUntilMs from moving back when the clock does.
  kept.watchedUntilMs = std::max(kept.watchedUntilMs, nowMs);
}

void recordWatched(KeptSchedule& kept, std::int64_t nowMs, const std::vector<Alarm>& firedNow) {
  appendOnceBounded(kept.fired, firedNow);
  kept.watchedUntilMs = std::max(kept.watchedUntilMs, nowMs);
}

std::string catchUpText(const std::vector<Alarm>& missed, const std::function<LocalTime(std::int64_t)>& localTime) {
  // The weekdays as the Polish locale shortens them.
  static constexpr const char* kWeekdays[] = {"pon.", "wt.", "śr.", "czw.", "pt.", "sob.", "niedz."};
  std::string text = "Gdy Agrolik nie czuwał, minęły terminy: ";
  const std::size_t told = std::min(missed.size(), kMaxNamesTold);
  for (std::size_t i = 0; i < told; ++i) {
    const LocalTime t = localTime(missed[i].dueMs);
    char clock[8];
    // The remainders keep each field to two digits within clock, whatever localTime returns.
    std::snprintf(clock, sizeof clock, "%02d:%02d", t.hour % 24, t.minute % 60);
    if (i) text += ", ";
    // The weekday is folded into 0..6 even when negative: -1 becomes 6, the last entry.
    text += plainName(missed[i].name) + " (" + kWeekdays[((t.weekday % 7) + 7) % 7] + " " + clock + ")";
  }
  // Example: with 9 missed alarms, six are named and the text ends " i jeszcze 3".
  if (missed.size() > told) text += " i jeszcze " + std::to_string(missed.size() - told);
  return text + ".";
}

}  // namespace agrolik::watch
