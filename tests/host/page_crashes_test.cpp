// How often a dying page is loaded again before the player is asked.
#include <gtest/gtest.h>

#include "app/page_crashes.h"

namespace agrolik {
namespace {

using enum PageCrashes::Answer;

TEST(PageCrashes, ThirdDeathWithinAMinuteIsToldNotReloaded) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> times;  // ms
    std::vector<PageCrashes::Answer> answers;
  };
  const Case cases[] = {
      {"one death", {1000}, {Reload}},
      {"three in a minute", {0, 20'000, 59'999}, {Reload, Reload, TellPlayer}},
      {"three at once", {5, 6, 7}, {Reload, Reload, TellPlayer}},
      // The first has left the minute when the third comes: still a reload.
      {"spread over more than a minute", {0, 30'000, 60'000}, {Reload, Reload, Reload}},
      {"one a minute for ever", {0, 61'000, 122'000, 183'000}, {Reload, Reload, Reload, Reload}},
      // After being told, the count starts again rather than telling at every death.
      {"after the telling", {0, 1, 2, 3, 4}, {Reload, Reload, TellPlayer, Reload, Reload}},
  };
  for (const Case& c : cases) {
    PageCrashes crashes;
    std::vector<PageCrashes::Answer> got;
    for (std::int64_t t : c.times) got.push_back(crashes.crashed(t));
    EXPECT_EQ(got, c.answers) << c.name;
  }
}

TEST(PageCrashes, TryingAgainStartsAFreshCount) {
  PageCrashes crashes;
  crashes.crashed(0);
  crashes.crashed(1);
  crashes.forget();
  EXPECT_EQ(crashes.crashed(2), Reload);
  EXPECT_EQ(crashes.crashed(3), Reload);
  EXPECT_EQ(crashes.crashed(4), TellPlayer);
}

}  // namespace
}  // namespace agrolik
