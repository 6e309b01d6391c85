// Arbitrary bytes as the page's message to the host (its alarm schedule or its own
// sound): the reader must refuse or accept, never crash or read out of bounds, and
// what it accepts must keep every bound the watch relies on. Each accepted name, as
// the desktop is then given it, must be plain text: valid UTF-8 without a control or
// direction character, with the notification's ending whole however long the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "watch/alarm_message.h"
#include "watch/alarm_text.h"

namespace {

using namespace agrolik::watch;

// libFuzzer counts an abort as a crash and saves the input that caused it.
void require(bool ok) {
  if (!ok) std::abort();
}

// Written here apart from the host's own decoder, so the two check each other.
bool isPlainUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    std::size_t n = b(i) < 0x80 ? 1 : b(i) >= 0xC2 && b(i) <= 0xDF ? 2 : b(i) >= 0xE0 && b(i) <= 0xEF ? 3
                                                                          : b(i) >= 0xF0 && b(i) <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? b(i) : b(i) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    const bool direction = cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) ||
                           (cp >= 0x2066 && cp <= 0x2069);
    if (control || direction) return false;
    i += n;
  }
  return true;
}

void checkShown(std::string_view name) {
  const std::string plain = plainName(name);
  require(isPlainUtf8(plain));
  require(plainName(plain) == plain);  // shown once more, the same
  // The Windows balloon holds 255 UTF-16 units: the ending survives any name.
  const std::string note = alarmNotificationText({std::string(name), std::string(name)}, 255);
  require(note.ends_with(kReadyEnding) && utf16Units(note) <= 255 && isPlainUtf8(note));
  const std::string title = alarmTitle(name, "jutro o 14:35", 127);
  require(title.ends_with(" jutro o 14:35") && utf16Units(title) <= 127 && isPlainUtf8(title));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Message message = parseMessage(text);
  if (const auto* schedule = std::get_if<Schedule>(&message)) {
    require(size <= kMaxScheduleBytes);
    require(schedule->alarms.size() <= kMaxAlarms);
    for (const Alarm& a : schedule->alarms) {
      const std::size_t units = utf16Units(a.name);
      require(units >= 1 && units <= kMaxNameUnits);
      require(a.dueMs > 0 && a.dueMs <= kLatestDueMs);
      checkShown(a.name);
    }
    // What fired goes back to the page as JSON it can read, names unchanged.
    const auto fired = nlohmann::json::parse(firedListJson(schedule->alarms));
    require(fired["wystrzelone"].size() == schedule->alarms.size());
    for (std::size_t i = 0; i < schedule->alarms.size(); ++i)
      require(fired["wystrzelone"][i]["nazwa"].get<std::string>() == schedule->alarms[i].name);
  } else if (const auto* sound = std::get_if<OwnSound>(&message)) {
    require(!sound->bytes.empty() && sound->bytes.size() <= kMaxSoundBytes);
  }
  // Any bytes at all, as a name that never went through the reader.
  if (size <= 4096) checkShown(text);
  return 0;
}
