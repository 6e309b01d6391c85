// The kept schedule on disk in the data folder (Linux): read within its bound,
// written whole or not at all (a new file, synced, renamed over the old one), and
// the catch-up told when the watch comes back after nothing watched. Shared by the
// window's program and the watcher; no WebKit.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "watch/kept_schedule.h"

namespace agrolik::gtk {

// The kept schedule, or nothing when there is none or it cannot be used; an
// unusable one is told in one line on stderr, by `who` ("agrolik", "agrolik-watch"),
// or not at all when `who` is null (it was told when it was first read).
std::optional<watch::KeptSchedule> readKeptSchedule(const std::string& dataFolder, const char* who);

// False (and a line on stderr) when the file could not be written; the old one stays.
bool writeKeptSchedule(const std::string& dataFolder, const watch::KeptSchedule& kept, const char* who);

// The kept schedule counts as watched up to `nowMs`, with `firedNow` rung by the
// watcher; nothing happens when there is no usable one.
void markWatched(const std::string& dataFolder, std::int64_t nowMs, const std::vector<watch::Alarm>& firedNow,
                 const char* who);

// What passed while nothing watched, told in one notification (`tell` gets its
// text) and recorded, so that it is told once. Returns the catch-up (empty when
// there was no usable kept schedule).
watch::CatchUp tellCatchUp(const std::string& dataFolder, std::int64_t nowMs, const char* who,
                           const std::function<void(const std::string&)>& tell);

}  // namespace agrolik::gtk
