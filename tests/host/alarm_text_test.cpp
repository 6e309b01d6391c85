// An alarm's name as the desktop shows it with the window closed.
#include <gtest/gtest.h>

#include <string>

#include "watch/alarm_message.h"
#include "watch/alarm_text.h"

namespace agrolik::watch {
namespace {

using namespace std::string_literals;

TEST(AlarmText, ANameIsShownAsTextWithItsControlsAsEscapes) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"Pszenica", "Pszenica"},
      {"Żółty groszek 🌾", "Żółty groszek 🌾"},
      // Markup stays as written: escaping it is for the desktops that read markup.
      {"<b>Len</b> &amp;", "<b>Len</b> &amp;"},
      {"Len\0ukryte"s, "Len\\u0000ukryte"},
      {"Len\nDruga\r\tlinia", "Len\\nDruga\\r\\tlinia"},
      {"A\u202Eb\u2066c\u2069\u200E\u200F\u061C", "A\\u202Eb\\u2066c\\u2069\\u200E\\u200F\\u061C"},
      {"\x7f\u0085\x1b[31m\u2028\u2029", "\\u007F\\u0085\\u001B[31m\\u2028\\u2029"},
      // An escape already written stays as it is, so showing twice changes nothing.
      {"Len\\n", "Len\\n"},
      // Bytes that are not UTF-8: each becomes U+FFFD, the rest is kept.
      {"a\xC3(b", "a\uFFFD(b"},
      {"\xED\xA0\xBD!", "\uFFFD\uFFFD\uFFFD!"},        // a surrogate's bytes
      {"\xC0\xAF\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong, beyond U+10FFFF
      {"ko\xF0\x9F\x8C", "ko\uFFFD\uFFFD\uFFFD"},      // cut inside a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plainName(c.name), c.shown) << c.shown;
    EXPECT_EQ(plainName(c.shown), c.shown) << c.shown;
  }
}

TEST(AlarmText, TheNotificationKeepsItsEndingWhole) {
  EXPECT_EQ(alarmNotificationText({"Pszenica"}), "Pszenica \u2014 gotowe do zbioru!");
  EXPECT_EQ(alarmNotificationText({"Len\0x"s, "Len\nx"}), "Len\\u0000x, Len\\nx \u2014 gotowe do zbioru!");

  // The Windows balloon holds 255 UTF-16 units: long names give way to the ending,
  // and a cut never splits a character (🌾 is two units).
  const std::string wheat(200, 'x');
  std::string emoji;
  for (int i = 0; i < 100; ++i) emoji += "🌾";
  for (const auto& names : {std::vector<std::string>{wheat, wheat}, std::vector<std::string>{"x", emoji, emoji},
                            std::vector<std::string>{std::string(200, '\n')}}) {
    const std::string text = alarmNotificationText(names, 255);
    EXPECT_TRUE(text.ends_with("\u2026 \u2014 gotowe do zbioru!")) << text;
    EXPECT_LE(utf16Units(text), 255u);
    EXPECT_GE(utf16Units(text), 254u);
    EXPECT_EQ(plainName(text), text);
  }
}

TEST(AlarmText, TheTrayTitleKeepsTheTimeWhole) {
  EXPECT_EQ(alarmTitle("Pszenica", "o 14:35"), "Agrolik \u2014 Pszenica o 14:35");
  EXPECT_EQ(alarmTitle("Len\0x\u202E"s, "o 14:35"), "Agrolik \u2014 Len\\u0000x\\u202E o 14:35");
  const std::string title = alarmTitle(std::string(300, 'x'), "jutro o 09:10", 127);
  EXPECT_EQ(utf16Units(title), 127u);
  EXPECT_TRUE(title.ends_with("x\u2026 jutro o 09:10")) << title;
}

TEST(AlarmText, CutsCountUtf16UnitsAsThePageDoes) {
  EXPECT_EQ(cutToUnits("Pszenica", 8), "Pszenica");
  EXPECT_EQ(cutToUnits("Pszenica", 5), "Psze\u2026");
  EXPECT_EQ(cutToUnits("a🌾bc", 3), "a\u2026");  // the pair does not fit beside the ellipsis
  EXPECT_EQ(cutToUnits("a🌾bc", 4), "a🌾\u2026");
  EXPECT_EQ(cutToUnits("ab", 0), "");
}

}  // namespace
}  // namespace agrolik::watch
