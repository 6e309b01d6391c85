// The texts the program shows while it keeps watch with the window closed: the
// notification-area tooltip, the notification, the question before ending, and
// which request asks for what fired meanwhile. Pure, so they are tested without
// a desktop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "watch/alarm_message.h"

namespace agrolik::win32 {

// A name from the page as plain text for the desktop, as the Linux watcher shows
// it: control characters and those that turn the writing direction written as
// escapes (\n, \u202E), so a name cannot garble or cut the text around it.
std::wstring plainText(std::wstring_view text);

// "14:35", "jutro 14:35" or "24.12 14:35": the due time `due` (local) as seen on
// the day `today` (local), with the word "o" before the hour when `withO`.
std::wstring dueText(const SYSTEMTIME& due, const SYSTEMTIME& today, bool withO);

// "Agrolik — Pszenica o 14:35", cut to what the notification area keeps (127
// UTF-16 units), never inside a character.
std::wstring trayTooltip(std::wstring_view name, const SYSTEMTIME& due, const SYSTEMTIME& today);

// At most `units` UTF-16 units of `text`, not ending in half a surrogate pair;
// "…" marks a cut.
std::wstring cutTo(std::wstring_view text, std::size_t units);

// "Zakończyć? Alarmy przestaną dzwonić: Pszenica (14:35), Kukurydza (jutro 09:10)",
// each alarm with its local due time; past ten, the rest are counted.
struct PendingAlarm {
  std::wstring name;
  SYSTEMTIME due;
};
std::wstring quitQuestion(const std::vector<PendingAlarm>& pending, const SYSTEMTIME& today);

// The local time of an instant given in ms since the Unix epoch, and back.
SYSTEMTIME localTimeOf(std::int64_t unixMs);
std::int64_t unixMsNow();
FILETIME fileTimeOf(std::int64_t unixMs);

// Whether `uri` asks for the list of alarms fired while the window was closed.
bool isFiredListRequest(std::wstring_view uri, std::wstring_view origin);
inline constexpr std::wstring_view kFiredListPath = L"/host/wystrzelone.json";

// The extension a sound is stored under, by its leading bytes, so that the
// system's player picks the right decoder: ".mp3", ".wav", ".ogg", ".m4a",
// ".flac", or "" when it is none of these.
std::wstring soundExtension(std::string_view bytes);

}  // namespace agrolik::win32
