// The watch from the player's login on Windows: the kept schedule in the data
// folder (read within its bound, written whole or not at all: a new file, flushed,
// moved over the old one) and the value "Agrolik" under the Run key that starts the
// program with --czuwanie. What is in the registry is the setting: a value the
// player removed (or that Task Manager turned off, which removes nothing here but
// the system honours) is not ours to keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "watch/kept_schedule.h"

namespace agrolik::win32 {

// Nothing when there is none or it cannot be used; an unusable one is logged in one
// line when `log` is set.
std::optional<watch::KeptSchedule> readKeptSchedule(const std::wstring& dataFolder, bool log);
bool writeKeptSchedule(const std::wstring& dataFolder, const watch::KeptSchedule& kept);

// Watched up to `nowMs`, with `firedNow` rung by the watch.
void markWatched(const std::wstring& dataFolder, std::int64_t nowMs, const std::vector<watch::Alarm>& firedNow);

// Whether the Run value is there and starts this program's watch.
bool runValueOn();
// Writes or removes the Run value; the Polish reason when that could not be done.
std::optional<std::wstring> setRunValue(bool on);

// "Gdy Agrolik nie czuwał, minęły terminy: …" with the local times.
std::wstring catchUpMessage(const std::vector<watch::Alarm>& missed);

}  // namespace agrolik::win32
