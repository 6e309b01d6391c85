// What the program does when its page's process dies under it (out of memory, a
// driver fault, killed): the page is loaded again, and the alarms go on from the
// settings record it reads at start. A page that keeps dying would only flicker
// and eat the machine in a loop of reloads, so the third death within a minute is
// told to the player instead, who may then try once more.
#pragma once

#include <cstdint>
#include <deque>

namespace agrolik {

class PageCrashes {
 public:
  static constexpr int kLimit = 3;
  static constexpr std::int64_t kWindowMs = 60 * 1000;

  enum class Answer { Reload, TellPlayer };

  // The page's process ended unexpectedly at `nowMs` (a steady clock, milliseconds).
  Answer crashed(std::int64_t nowMs);

  // The player asked for the page again after being told: a fresh count.
  void forget() { times_.clear(); }

 private:
  std::deque<std::int64_t> times_;
};

// The entry document's address as loaded after a crash: the page reads the mark
// and tells the player that the window was restored.
inline constexpr const char* kRestoredMark = "#przywrocono";

}  // namespace agrolik
