/*
 * Turns a schedule into the page's own alarm message text, and reads back, within bounds, the
 * fired list kept in the data folder. scheduleJson writes the message fields, with soundName
 * giving the sound's file name, so parseMessage can check the result like any page message.
 * parseFiredList refuses the whole text at the first bad entry. keepFired appends each alarm not
 * yet present, then trims from the front down to kMaxFiredKept.
 */
#include "watch/watch_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "watch/alarm_watch.h"

namespace agrolik::watch {

using nlohmann::json;

std::string_view soundName(Sound sound) {
  switch (sound) {
    case Sound::Kogut: return "kogut.mp3";
    case Sound::Krowa: return "krowa.mp3";
    case Sound::Own: return "wlasny";
    case Sound::None: return "";
  }
  // Reached only for a value outside the four enumerators, which gets the same empty name as
  // Sound::None.
  return "";
}

std::string scheduleJson(const Schedule& schedule) {
  json alarms = json::array();
  for (const Alarm& a : schedule.alarms) alarms.push_back({{"nazwa", a.name}, {"termin", a.dueMs}});
  return json{{"v", 1},
              {"typ", "alarmy"},
              {"dzwonPoZamknieciu", schedule.ringAfterClose},
              {"dzwiek", soundName(schedule.sound)},
              {"alarmy", std::move(alarms)}}
      .dump();
}

std::optional<std::vector<Alarm>> parseFiredList(std::string_view text) {
  // Each entry is a name of at most 200 units (800 bytes) and a number.
  if (text.size() > kMaxFiredKept * 1024) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which is not an object and is
  // refused by the next check.
  const json list = json::parse(text, nullptr, false);
  if (!list.is_object() || list.value("v", json()) != json(1)) return std::nullopt;
  const auto entries = list.find("wystrzelone");
  if (entries == list.end() || !entries->is_array() || entries->size() > kMaxFiredKept) return std::nullopt;
  std::vector<Alarm> fired;
  for (const json& e : *entries) {
    if (!e.is_object()) return std::nullopt;
    const auto name = e.find("nazwa");
    const auto due = e.find("termin");
    if (name == e.end() || !name->is_string() || due == e.end() || !due->is_number_integer()) return std::nullopt;
    const std::string& text = name->get_ref<const std::string&>();
    const std::int64_t ms = due->get<std::int64_t>();
    // A name must be 1 to kMaxNameUnits UTF-16 units, and a due time must lie in (0,
    // kLatestDueMs]; one entry outside these refuses the list.
    if (utf16Units(text) == 0 || utf16Units(text) > kMaxNameUnits || ms <= 0 || ms > kLatestDueMs)
      return std::nullopt;
    fired.push_back(Alarm{text, ms});
  }
  return fired;
}

void keepFired(std::vector<Alarm>& kept, const std::vector<Alarm>& firedNow) {
  for (const Alarm& a : firedNow)
    if (std::find(kept.begin(), kept.end(), a) == kept.end()) kept.push_back(a);
  // The earliest entries go first: with kMaxFiredKept + 3 entries, the first three are erased.
  if (kept.size() > kMaxFiredKept) kept.erase(kept.begin(), kept.end() - kMaxFiredKept);
}

}  // namespace agrolik::watch
