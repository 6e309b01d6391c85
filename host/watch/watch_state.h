// What crosses from the window's program to the watcher and back on Linux, where the
// two are the same process one after the other (exec) and share only the data
// folder: the schedule handed to the watcher, in the page's own form so the watcher
// reads it with the very checks the page's messages get, and the fired list kept in
// the data folder until the page has recorded it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "watch/alarm_message.h"

namespace agrolik::watch {

// {"v":1,"typ":"alarmy",...}: parseMessage gives the same schedule back.
std::string scheduleJson(const Schedule& schedule);

// "kogut.mp3", "krowa.mp3", "wlasny" or "".
std::string_view soundName(Sound sound);

// The list firedListJson wrote; nothing when the text is not such a list (a damaged
// file gives nothing rather than a wrong answer).
std::optional<std::vector<Alarm>> parseFiredList(std::string_view text);

// Adds what fired now to what was kept, each alarm once, the newest kMaxFiredKept.
void keepFired(std::vector<Alarm>& kept, const std::vector<Alarm>& firedNow);

}  // namespace agrolik::watch
