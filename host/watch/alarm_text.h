// How an alarm's name is shown by the desktop while the window is closed: in the
// notification, the tray icon's title or tooltip and the question before ending.
// A name is the player's (or a backup author's) text, and the sentence around it is
// ours: a NUL would cut what follows it in every C string on the way, a line break
// would add a line of the author's choosing, a right-to-left override would turn our
// words around. So a name is shown as the page shows such values: control
// characters, the bidirectional controls and the line and paragraph separators as
// escapes (\n, \u202E), and bytes that are not UTF-8 as U+FFFD. Whether the result is
// then escaped as markup is the platform's business (only some desktops read the
// notification body as markup). No platform code: both shells word their texts here.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace agrolik::watch {

inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// What follows the names in an alarm's notification, as the page words its own.
inline constexpr std::string_view kReadyEnding = " \u2014 gotowe do zbioru!";

// `utf8` with every control and bidirectional control character written as an
// escape, as the page writes it ("\n", "\t", "\u202E", "\u0000"); valid UTF-8 with
// none of those left, whatever the input.
std::string plainName(std::string_view utf8);

// At most `units` UTF-16 units of the valid UTF-8 `utf8`, never cut inside a
// character; "…" marks a cut.
std::string cutToUnits(std::string_view utf8, std::size_t units);

// "Pszenica, Len — gotowe do zbioru!": the names made plain and joined, cut so the
// whole fits `maxUnits` UTF-16 units with the ending whole.
std::string alarmNotificationText(const std::vector<std::string>& names, std::size_t maxUnits = kUnbounded);

// "Agrolik — Pszenica o 14:35": the next alarm's name made plain, cut so the whole
// fits `maxUnits` UTF-16 units with `when` whole (the time is what the title is for).
std::string alarmTitle(std::string_view name, std::string_view when, std::size_t maxUnits = kUnbounded);

}  // namespace agrolik::watch
