// The schedule kept in the data folder: read back as written, refused whole when it
// is not one, and what the watch does with it when it comes back after nothing
// watched (told as missed, rung as due, or left to whoever watched it).
#include <gtest/gtest.h>

#include <string>

#include "watch/kept_schedule.h"

namespace agrolik::watch {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kNow = 1'797'000'000'000;

KeptSchedule sample() {
  KeptSchedule k;
  k.schedule.ringAfterClose = true;
  k.schedule.sound = Sound::Krowa;
  k.schedule.watchAtLogin = true;
  k.schedule.alarms = {{"Pszenica \"ozima\"", kNow - 30 * kMinute}, {"Żyto 🌾", kNow + 5 * kMinute}};
  k.watchedUntilMs = kNow - 60 * kMinute;
  k.fired = {{"Owies", kNow - 90 * kMinute}};
  k.missed = {{"Surmia", kNow - 120 * kMinute}};
  return k;
}

TEST(KeptSchedule, ReadsBackAsWritten) {
  const KeptSchedule k = sample();
  const auto back = readKept(keptJson(k));
  ASSERT_TRUE(std::holds_alternative<KeptSchedule>(back)) << std::get<KeptRejected>(back).detail;
  const KeptSchedule& r = std::get<KeptSchedule>(back);
  EXPECT_TRUE(r.schedule.ringAfterClose);
  EXPECT_EQ(r.schedule.sound, Sound::Krowa);
  EXPECT_EQ(r.schedule.watchAtLogin, std::optional<bool>(true));
  EXPECT_EQ(r.schedule.alarms, k.schedule.alarms);
  EXPECT_EQ(r.watchedUntilMs, k.watchedUntilMs);
  EXPECT_EQ(r.fired, k.fired);
  EXPECT_EQ(r.missed, k.missed);
}

TEST(KeptSchedule, RefusesWholeWhatIsNotOne) {
  const std::string good = keptJson(sample());
  std::string huge = good;
  huge.insert(huge.size() - 1, std::string(kMaxKeptBytes, ' '));
  std::string newer = good;
  newer.replace(newer.rfind("\"v\":1"), 5, "\"v\":2");  // the file's own, after its schedule's
  std::string overflowingName = good;
  overflowingName.replace(overflowingName.find("Surmia"), 6, std::string(201, 'x'));
  const struct {
    std::string text;
    KeptFault fault;
  } cases[] = {
      {"", KeptFault::Empty},
      {" \n", KeptFault::Empty},
      {huge, KeptFault::TooLarge},
      {newer, KeptFault::NewerFormat},
      {"{\"v\":18446744073709551615}", KeptFault::NewerFormat},
      {good.substr(0, good.size() / 2), KeptFault::Damaged},  // cut short by a full disk
      {"[1]", KeptFault::Damaged},
      {"{\"v\":0}", KeptFault::Damaged},
      {overflowingName, KeptFault::Damaged},
      // The schedule inside gets the page's checks: 101 alarms are too many.
      {[] {
         KeptSchedule k = sample();
         k.schedule.alarms.assign(kMaxAlarms + 1, Alarm{"a", kNow});
         return keptJson(k);
       }(),
       KeptFault::Damaged},
      {"{\"v\":1,\"czuwanoDo\":0,\"rozklad\":{\"v\":1,\"typ\":\"alarmy\",\"dzwonPoZamknieciu\":true,\"dzwiek\":\"\","
       "\"alarmy\":[[[[]]]]},\"wystrzelone\":[],\"minione\":[]}",
       KeptFault::Damaged},
  };
  for (const auto& c : cases) {
    const auto read = readKept(c.text);
    ASSERT_TRUE(std::holds_alternative<KeptRejected>(read)) << c.text.substr(0, 80);
    EXPECT_EQ(std::get<KeptRejected>(read).fault, c.fault) << c.text.substr(0, 80);
  }
}

TEST(KeptSchedule, CatchUpTellsWhatPassedUnwatchedAndRingsTheRest) {
  KeptSchedule k;
  k.schedule.sound = Sound::Own;
  k.watchedUntilMs = kNow - 120 * kMinute;
  k.schedule.alarms = {
      {"rang by the page", kNow - 121 * kMinute},  // due while the window was open
      {"Surmia", kNow - 30 * kMinute},             // passed while nothing watched
      {"Pszenica", kNow - 90 * kMinute},
      {"fired by the watcher", kNow - 80 * kMinute},
      {"told before", kNow - 70 * kMinute},
      {"slow login", kNow - 59'000},  // within the minute: rings as due
      {"to come", kNow + 5 * kMinute},
  };
  k.fired = {{"fired by the watcher", kNow - 80 * kMinute}};
  k.missed = {{"told before", kNow - 70 * kMinute}};
  const CatchUp c = catchUp(k, kNow);
  EXPECT_EQ(c.missed, (std::vector<Alarm>{{"Pszenica", kNow - 90 * kMinute}, {"Surmia", kNow - 30 * kMinute}}));
  EXPECT_EQ(c.watched.alarms, (std::vector<Alarm>{{"slow login", kNow - 59'000}, {"to come", kNow + 5 * kMinute}}));
  EXPECT_EQ(c.watched.sound, Sound::Own);

  // The watch over exactly those: the late one at once, the other at its time.
  AlarmWatch watch;
  watch.scheduleReceived(c.watched);
  watch.startWatch(c.watchFromMs);
  EXPECT_EQ(watch.takeDue(kNow), (std::vector<Alarm>{{"slow login", kNow - 59'000}}));
  EXPECT_EQ(watch.pending(), (std::vector<Alarm>{{"to come", kNow + 5 * kMinute}}));

  // Told once: the next start (a crash, another login) neither tells nor rings them.
  recordCatchUp(k, c, kNow);
  const CatchUp again = catchUp(k, kNow + 2 * kMinute);
  EXPECT_TRUE(again.missed.empty());
  EXPECT_EQ(again.watched.alarms, (std::vector<Alarm>{{"to come", kNow + 5 * kMinute}}));
  EXPECT_EQ(k.missed.size(), 3u);  // waiting for the page's note
}

TEST(KeptSchedule, WhatAWatchRangIsKeptOnceAndNeverToldAsMissed) {
  KeptSchedule k;
  k.schedule.alarms = {{"Pszenica", kNow - 10 * kMinute}, {"Len", kNow + kMinute}};
  k.watchedUntilMs = kNow - 20 * kMinute;
  recordWatched(k, kNow - 9 * kMinute, {{"Pszenica", kNow - 10 * kMinute}});
  recordWatched(k, kNow - 8 * kMinute, {{"Pszenica", kNow - 10 * kMinute}});  // a second process, same ring
  EXPECT_EQ(k.fired, (std::vector<Alarm>{{"Pszenica", kNow - 10 * kMinute}}));
  EXPECT_EQ(k.watchedUntilMs, kNow - 8 * kMinute);
  recordWatched(k, kNow - 30 * kMinute, {});  // an older time never moves the mark back
  EXPECT_EQ(k.watchedUntilMs, kNow - 8 * kMinute);
  EXPECT_TRUE(catchUp(k, kNow).missed.empty());
}

TEST(KeptSchedule, NothingToDoWhenAllWasWatched) {
  KeptSchedule k;
  k.schedule.alarms = {{"a", kNow - kMinute * 5}};
  k.watchedUntilMs = kNow - kMinute;
  EXPECT_TRUE(catchUp(k, kNow).nothingToDo());
  EXPECT_TRUE(catchUp(KeptSchedule{}, kNow).nothingToDo());
}

TEST(KeptSchedule, CatchUpTextNamesEachWithItsWeekdayAndTime) {
  const auto clock = [](std::int64_t ms) {
    return LocalTime{1, static_cast<int>(ms / 100), static_cast<int>(ms % 100)};
  };
  EXPECT_EQ(catchUpText({{"Pszenica", 1435}, {"Surmia", 2020}}, clock),
            "Gdy Agrolik nie czuwał, minęły terminy: Pszenica (wt. 14:35), Surmia (wt. 20:20).");
  // A name is the player's text in our sentence: a line break cannot add a line.
  EXPECT_EQ(catchUpText({{"Len\nZapłać <b>tu</b>", 900}}, clock),
            "Gdy Agrolik nie czuwał, minęły terminy: Len\\nZapłać <b>tu</b> (wt. 09:00).");
  std::vector<Alarm> many;
  for (int i = 0; i < 9; ++i) many.push_back({"R" + std::to_string(i), 900 + i});
  EXPECT_EQ(catchUpText(many, [](std::int64_t) { return LocalTime{6, 9, 5}; }),
            "Gdy Agrolik nie czuwał, minęły terminy: R0 (niedz. 09:05), R1 (niedz. 09:05), R2 (niedz. 09:05), "
            "R3 (niedz. 09:05), R4 (niedz. 09:05), R5 (niedz. 09:05) i jeszcze 3.");
}

TEST(KeptSchedule, HandOverCarriesTheMissedAndTheLoginSetting) {
  EXPECT_EQ(handOverJson({{"a", 1}}, {{"b", 2}}, true),
            "{\"minione\":[{\"nazwa\":\"b\",\"termin\":2}],\"odZalogowania\":true,\"v\":1,"
            "\"wystrzelone\":[{\"nazwa\":\"a\",\"termin\":1}]}");
  EXPECT_EQ(handOverJson({}, {}, std::nullopt), "{\"minione\":[],\"v\":1,\"wystrzelone\":[]}");
}

TEST(KeptSchedule, TheLoginSettingIsOptionalInTheMessage) {
  const auto schedule = [](const char* extra) {
    return parseMessage(std::string("{\"v\":1,\"typ\":\"alarmy\",\"dzwonPoZamknieciu\":true,\"dzwiek\":\"\",\"alarmy\":[]") +
                        extra + "}");
  };
  EXPECT_EQ(std::get<Schedule>(schedule("")).watchAtLogin, std::nullopt);
  EXPECT_EQ(std::get<Schedule>(schedule(",\"czuwajOdZalogowania\":false")).watchAtLogin, std::optional<bool>(false));
  EXPECT_TRUE(std::holds_alternative<Rejected>(schedule(",\"czuwajOdZalogowania\":\"tak\"")));
}

}  // namespace
}  // namespace agrolik::watch
