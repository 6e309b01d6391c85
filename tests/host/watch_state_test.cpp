// What the window's program hands the watcher, and the fired list kept for the page
// in the data folder: read back as written, and a damaged list gives nothing.
#include <gtest/gtest.h>

#include "watch/alarm_watch.h"
#include "watch/watch_state.h"

namespace agrolik::watch {
namespace {

TEST(WatchState, TheWatcherReadsTheScheduleAsThePageSentIt) {
  for (Sound sound : {Sound::Kogut, Sound::Krowa, Sound::Own, Sound::None}) {
    const Schedule s{true, sound, {{"Pszenica \"ozima\"", 1797000000000}, {"Żyto 🌾", 1797000060000}}};
    const Message back = parseMessage(scheduleJson(s));
    ASSERT_TRUE(std::holds_alternative<Schedule>(back)) << soundName(sound);
    const Schedule& read = std::get<Schedule>(back);
    EXPECT_EQ(read.ringAfterClose, true);
    EXPECT_EQ(read.sound, sound);
    EXPECT_EQ(read.alarms, s.alarms);
  }
}

TEST(WatchState, FiredListReadsBackAndRefusesDamage) {
  const std::vector<Alarm> fired = {{"Pszenica", 1797000000000}, {"Owies\n", 1797000001000}};
  EXPECT_EQ(parseFiredList(firedListJson(fired)), fired);
  EXPECT_EQ(parseFiredList(firedListJson({})), std::vector<Alarm>{});
  const char* damaged[] = {
      "",
      "{\"v\":1,\"wystrzelone\":[{\"nazwa\":\"a\",\"termin\":17970",  // cut short by a full disk
      "{\"v\":2,\"wystrzelone\":[]}",
      "{\"v\":1,\"wystrzelone\":{}}",
      "{\"v\":1,\"wystrzelone\":[{\"nazwa\":\"\",\"termin\":1}]}",
      "{\"v\":1,\"wystrzelone\":[{\"nazwa\":\"a\",\"termin\":1.5}]}",
      "{\"v\":1,\"wystrzelone\":[{\"nazwa\":\"a\",\"termin\":-1}]}",
  };
  for (const char* text : damaged) EXPECT_EQ(parseFiredList(text), std::nullopt) << text;
}

TEST(WatchState, KeepsEachFiredAlarmOnceAndTheNewest) {
  std::vector<Alarm> kept = {{"a", 1}};
  keepFired(kept, {{"a", 1}, {"b", 2}});
  EXPECT_EQ(kept, (std::vector<Alarm>{{"a", 1}, {"b", 2}}));
  std::vector<Alarm> many;
  for (std::int64_t i = 1; i <= static_cast<std::int64_t>(kMaxFiredKept) + 3; ++i) many.push_back({"x", i});
  keepFired(kept, many);
  ASSERT_EQ(kept.size(), kMaxFiredKept);
  EXPECT_EQ(kept.back().dueMs, static_cast<std::int64_t>(kMaxFiredKept) + 3);
}

}  // namespace
}  // namespace agrolik::watch
