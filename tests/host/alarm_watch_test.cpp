// The page's alarm messages read as untrusted input, and the watch kept over them
// once the window is closed.
#include <gtest/gtest.h>

#include <string>

#include "watch/alarm_message.h"
#include "watch/alarm_watch.h"

namespace agrolik::watch {
namespace {

constexpr std::int64_t kNow = 1'797'000'000'000;

std::string schedule(const std::string& alarms, const std::string& sound = "kogut.mp3", bool ring = true) {
  return R"({"v":1,"typ":"alarmy","dzwonPoZamknieciu":)" + std::string(ring ? "true" : "false") + R"(,"dzwiek":")" +
         sound + R"(","alarmy":[)" + alarms + "]}";
}

std::string alarm(const std::string& name, std::int64_t due) {
  return R"({"nazwa":")" + name + R"(","termin":)" + std::to_string(due) + "}";
}

TEST(AlarmMessage, AScheduleIsReadWhole) {
  const Message m = parseMessage(schedule(alarm("Pszenica", kNow + 5000) + "," + alarm("Źdźbło \\\"x\\\"", kNow), "krowa.mp3"));
  const auto* s = std::get_if<Schedule>(&m);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->ringAfterClose);
  EXPECT_EQ(s->sound, Sound::Krowa);
  ASSERT_EQ(s->alarms.size(), 2u);
  EXPECT_EQ(s->alarms[0], (Alarm{"Pszenica", kNow + 5000}));
  EXPECT_EQ(s->alarms[1].name, "Źdźbło \"x\"");

  const Message quiet = parseMessage(schedule("", "wlasny", false));
  const auto* off = std::get_if<Schedule>(&quiet);
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->ringAfterClose);
  EXPECT_EQ(off->sound, Sound::Own);
  EXPECT_TRUE(off->alarms.empty());
}

TEST(AlarmMessage, EveryBrokenTextIsRejectedWithItsKind) {
  const std::string name200(200, 'a'), name201(201, 'a');
  // 100 characters beyond the BMP are 200 UTF-16 units: still within the bound.
  std::string emoji100;
  for (int i = 0; i < 100; ++i) emoji100 += "\xF0\x9F\x8C\xBE";
  std::string many;
  for (int i = 0; i <= 100; ++i) many += (i ? "," : "") + alarm("a", kNow);
  struct Case {
    std::string text;
    Fault fault;
  };
  const Case cases[] = {
      {"", Fault::NotJson},
      {"{\"v\":1,", Fault::NotJson},
      {"[1,2]", Fault::NotJson},
      {"\"alarmy\"", Fault::NotJson},
      {"{\"v\":1,\"typ\":\"alarmy\",\"x\":\"\xC3\x28\"}", Fault::NotJson},  // not UTF-8
      {"{\"v\":1,\"typ\":\"alarmy\",\"x\":\"\xED\xA0\x80\"}", Fault::NotJson},  // a surrogate's bytes are not UTF-8
      {"{\"v\":1,\"typ\":\"alarmy\",\"x\":[[[1]]]}", Fault::NotJson},        // deeper than any message
      {std::string(70000, '['), Fault::NotJson},  // refused as it nests, no deep tree is built
      {std::string(kMaxMessageBytes + 1, ' '), Fault::TooLarge},
      {"{\"typ\":\"alarmy\"}", Fault::UnknownVersion},
      {"{\"v\":2,\"typ\":\"alarmy\"}", Fault::UnknownVersion},
      {"{\"v\":\"1\",\"typ\":\"alarmy\"}", Fault::UnknownVersion},
      {"{\"v\":1,\"typ\":\"zegar\"}", Fault::UnknownType},
      {"{\"v\":1}", Fault::UnknownType},
      {R"({"v":1,"typ":"alarmy","dzwiek":"kogut.mp3","alarmy":[]})", Fault::BadField},
      {schedule("", "../../etc/passwd"), Fault::BadField},
      {schedule("", "C:\\\\Windows\\\\x.wav"), Fault::BadField},
      {R"({"v":1,"typ":"alarmy","dzwonPoZamknieciu":true,"dzwiek":"kogut.mp3","alarmy":{}})", Fault::BadField},
      {schedule("1"), Fault::BadField},
      {schedule(alarm("", kNow)), Fault::BadField},
      {schedule(alarm(name201, kNow)), Fault::BadField},
      {schedule(alarm(emoji100 + "a", kNow)), Fault::BadField},
      {schedule(R"({"nazwa":7,"termin":1})"), Fault::BadField},
      {schedule(R"({"nazwa":"a","termin":"1797000000000"})"), Fault::BadField},
      {schedule(R"({"nazwa":"a","termin":1797000000000.5})"), Fault::BadField},
      {schedule(R"({"nazwa":"a"})"), Fault::BadField},
      {schedule(alarm("a", 0)), Fault::BadField},
      {schedule(alarm("a", kLatestDueMs + 1)), Fault::BadField},
      {schedule(R"({"nazwa":"a","termin":18446744073709551615})"), Fault::BadField},
      {schedule(many), Fault::BadField},
      {schedule(alarm(std::string(64 * 1024, 'a'), kNow)), Fault::TooLarge},
      {R"({"v":1,"typ":"dzwiek"})", Fault::BadField},
      {R"({"v":1,"typ":"dzwiek","dane":""})", Fault::BadField},
      {R"({"v":1,"typ":"dzwiek","dane":"SUQz!A=="})", Fault::BadField},
      {R"({"v":1,"typ":"dzwiek","dane":"SUQ"})", Fault::BadField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    const Message m = parseMessage(c.text);
    const auto* r = std::get_if<Rejected>(&m);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fault, c.fault) << r->detail;
  }
  // the bounds themselves are allowed
  EXPECT_TRUE(std::holds_alternative<Schedule>(parseMessage(schedule(alarm(name200, kNow)))));
  EXPECT_TRUE(std::holds_alternative<Schedule>(parseMessage(schedule(alarm(emoji100, kNow)))));
  many.erase(0, many.find('}') + 2);
  EXPECT_TRUE(std::holds_alternative<Schedule>(parseMessage(schedule(many))));
}

TEST(AlarmMessage, TheOwnSoundIsDecodedWithinItsBound) {
  const Message m = parseMessage(R"({"v":1,"typ":"dzwiek","dane":"SUQzBA=="})");
  const auto* s = std::get_if<OwnSound>(&m);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->bytes, std::string("ID3\x04", 4));

  std::string out;
  EXPECT_TRUE(decodeBase64("", 10, out));
  EXPECT_TRUE(decodeBase64("YWJj", 10, out));
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(decodeBase64("YWI=", 10, out));
  EXPECT_EQ(out, "ab");
  EXPECT_FALSE(decodeBase64("YWJj", 2, out));       // more than allowed
  EXPECT_FALSE(decodeBase64("YW Jj", 10, out));     // nothing but the alphabet
  EXPECT_FALSE(decodeBase64("YR==", 10, out));      // stray bits under the padding
  EXPECT_FALSE(decodeBase64("Y===", 10, out));
  EXPECT_FALSE(decodeBase64("=YWJ", 10, out));

  // 5 MiB exactly is taken, one byte more is not
  // (5 MiB is 3 × 1,747,626 bytes and 2 more: the last group is "AAA=")
  const std::string exact = std::string(kMaxSoundBytes / 3 * 4, 'A') + "AAA=";
  const Message fits = parseMessage(R"({"v":1,"typ":"dzwiek","dane":")" + exact + "\"}");
  ASSERT_TRUE(std::holds_alternative<OwnSound>(fits));
  EXPECT_EQ(std::get<OwnSound>(fits).bytes.size(), kMaxSoundBytes);
  const std::string over((kMaxSoundBytes + 2) / 3 * 4, 'A');
  const Message refused = parseMessage(R"({"v":1,"typ":"dzwiek","dane":")" + over + "\"}");
  ASSERT_TRUE(std::holds_alternative<Rejected>(refused));
  EXPECT_EQ(std::get<Rejected>(refused).fault, Fault::BadField);
}

TEST(AlarmMessage, EachKindOfFaultIsLoggedOnce) {
  FaultLog log;
  EXPECT_TRUE(log.firstOf(Fault::NotJson));
  EXPECT_FALSE(log.firstOf(Fault::NotJson));
  EXPECT_TRUE(log.firstOf(Fault::BadField));
  EXPECT_STREQ(faultName(Fault::TooLarge), "too large");
}

TEST(AlarmMessage, TheFiredListIsJsonThePageReads) {
  EXPECT_EQ(firedListJson({}), R"({"v":1,"wystrzelone":[]})");
  EXPECT_EQ(firedListJson({{"Pszenica \"Złota\"", kNow}}),
            R"({"v":1,"wystrzelone":[{"nazwa":"Pszenica \"Złota\"","termin":1797000000000}]})");
}

Schedule withAlarms(std::vector<Alarm> alarms, bool ring = true) { return Schedule{ring, Sound::Kogut, std::move(alarms)}; }

TEST(AlarmWatch, OnlyAlarmsStillToComeKeepTheProgramOnWatch) {
  AlarmWatch w;
  EXPECT_FALSE(w.shouldWatch());  // no schedule yet: closing ends as before
  w.scheduleReceived(withAlarms({}));
  EXPECT_FALSE(w.shouldWatch());  // nothing to ring
  w.scheduleReceived(withAlarms({{"A", kNow + 1}}, false));
  EXPECT_FALSE(w.shouldWatch());  // the player does not want it
  // due while the window was closing: the page never rang it (it would have said so)
  w.scheduleReceived(withAlarms({{"A", kNow - 300}}));
  EXPECT_TRUE(w.shouldWatch());
}

TEST(AlarmWatch, AlarmsFireInOrderAndTheLastEndsTheWatch) {
  AlarmWatch w;
  w.scheduleReceived(withAlarms({{"C", kNow + 9000}, {"past", kNow - 1}, {"A", kNow + 3000}, {"B", kNow + 3000}}));
  w.startWatch();
  ASSERT_NE(w.next(), nullptr);
  // fell due during the close: rings at the watch's first look
  EXPECT_EQ(w.takeDue(kNow), (std::vector<Alarm>{{"past", kNow - 1}}));
  EXPECT_EQ(w.next()->name, "A");
  EXPECT_EQ(w.pending().size(), 3u);
  EXPECT_TRUE(w.takeDue(kNow + 2999).empty());
  EXPECT_EQ(w.takeDue(kNow + 3000), (std::vector<Alarm>{{"A", kNow + 3000}, {"B", kNow + 3000}}));
  EXPECT_FALSE(w.finished());
  EXPECT_EQ(w.next()->name, "C");
  // woken long after (sleep): what passed meanwhile fires at once
  EXPECT_EQ(w.takeDue(kNow + 60'000), (std::vector<Alarm>{{"C", kNow + 9000}}));
  EXPECT_TRUE(w.finished());
  EXPECT_EQ(w.next(), nullptr);
  EXPECT_EQ(w.fired().size(), 4u);
}

TEST(AlarmWatch, TheFiredListStaysUntilTheNextPageHasRecordedIt) {
  AlarmWatch w;
  w.scheduleReceived(withAlarms({{"A", kNow + 1000}, {"B", kNow + 5000}}));
  w.startWatch();
  w.takeDue(kNow + 1000);
  w.stopWatch();  // the window is back before B
  EXPECT_FALSE(w.watching());
  // the new page's first schedule may come before it asks: nothing is lost
  w.scheduleReceived(withAlarms({{"A", kNow + 1000}, {"B", kNow + 5000}}));
  EXPECT_EQ(w.fired().size(), 1u);
  const std::string answer = w.handOverFired();
  EXPECT_EQ(answer, firedListJson({{"A", kNow + 1000}}));
  // then it records A and says so with its next schedule
  w.scheduleReceived(withAlarms({{"B", kNow + 5000}}));
  EXPECT_TRUE(w.fired().empty());
  EXPECT_EQ(w.handOverFired(), R"({"v":1,"wystrzelone":[]})");

  // handed over, but an alarm fires before the page's next schedule: it is kept
  w.startWatch(kNow + 2000);  // as from a kept schedule
  w.handOverFired();
  w.takeDue(kNow + 5000);
  w.scheduleReceived(withAlarms({}));
  EXPECT_EQ(w.fired(), (std::vector<Alarm>{{"B", kNow + 5000}}));
}

// JSON.stringify writes half a surrogate pair as its escape; the page posts that text.
TEST(AlarmMessage, HalfASurrogatePairCostsOneCharacterNotTheSchedule) {
  struct Case {
    std::string json, name;
  };
  const Case cases[] = {
      {R"(Len \ud83c)", "Len \uFFFD"},
      {R"(Roslina \udfff)", "Roslina \uFFFD"},
      {R"(\uD83C!)", "\uFFFD!"},
      {R"(\ud83c\ud83c\udf3e)", "\uFFFD🌾"},  // the second high half finds its low one
      {R"(\udf3e\ud83c)", "\uFFFD\uFFFD"},    // the halves in the wrong order
      {R"(\ud83c\u0041)", "\uFFFDA"},
      {R"(\ud83c\udf3e)", "🌾"},              // a whole pair is left alone
      {R"(a\\ud83c)", "a\\ud83c"},            // an escaped backslash, then plain text
      {R"(a\\\ud83c)", "a\\\uFFFD"},
  };
  for (const Case& c : cases) {
    const std::string text = R"({"v":1,"typ":"alarmy","dzwonPoZamknieciu":true,"dzwiek":"kogut.mp3","alarmy":[)"
                             R"({"nazwa":"Pszenica","termin":1797000000000},{"nazwa":")" +
                             c.json + R"(","termin":1797000001000}]})";
    const Message m = parseMessage(text);
    const auto* s = std::get_if<Schedule>(&m);
    ASSERT_NE(s, nullptr) << c.json << ": " << std::get<Rejected>(m).detail;
    ASSERT_EQ(s->alarms.size(), 2u);
    EXPECT_EQ(s->alarms[0].name, "Pszenica");
    EXPECT_EQ(s->alarms[1].name, c.name) << c.json;
  }
  // What is not an escape stays refused, and the bounds read the mended text the same.
  const std::string broken = R"({"v":1,"typ":"alarmy","dzwonPoZamknieciu":true,"dzwiek":"","alarmy":[{"nazwa":"\ud83","termin":1}]})";
  EXPECT_TRUE(std::holds_alternative<Rejected>(parseMessage(broken)));
  std::string long201;
  for (int i = 0; i < 201; ++i) long201 += "\\ud83c";
  const Message tooLong = parseMessage(R"({"v":1,"typ":"alarmy","dzwonPoZamknieciu":true,"dzwiek":"","alarmy":[{"nazwa":")" +
                                       long201 + R"(","termin":1}]})");
  ASSERT_TRUE(std::holds_alternative<Rejected>(tooLong));
  EXPECT_EQ(std::get<Rejected>(tooLong).fault, Fault::BadField);
}

}  // namespace
}  // namespace agrolik::watch

namespace agrolik::watch {
namespace {

// The quit question and the tray name the day of an alarm that is not today's.
TEST(DueWords, TodayTomorrowAndLaterAcrossMonthAndYearEnds) {
  const struct {
    CalendarTime due, now;
    const char* words;
  } cases[] = {
      {{2026, 12, 17, 20, 20}, {2026, 12, 17, 19, 0}, "o 20:20"},
      {{2026, 12, 18, 20, 20}, {2026, 12, 17, 23, 59}, "jutro o 20:20"},
      {{2026, 12, 18, 0, 5}, {2026, 12, 17, 23, 59}, "jutro o 00:05"},
      {{2026, 12, 19, 7, 0}, {2026, 12, 17, 8, 0}, "19.12 o 07:00"},
      {{2027, 1, 1, 6, 30}, {2026, 12, 31, 22, 0}, "jutro o 06:30"},
      {{2026, 3, 1, 6, 30}, {2026, 2, 28, 22, 0}, "jutro o 06:30"},
      {{2026, 12, 16, 9, 0}, {2026, 12, 17, 8, 0}, "16.12 o 09:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(dueWords(c.due, c.now), c.words) << c.words;
}

}  // namespace
}  // namespace agrolik::watch
