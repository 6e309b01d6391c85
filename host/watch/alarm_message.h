// What the page tells the host about its alarms, read as untrusted input: the
// schedule (the running alarms, the chosen sound, whether they ring once the
// window is closed, whether the watch starts at login) and the bytes of the
// player's own sound. Every bound is checked before anything is kept; a text that
// breaks one changes nothing.
// Also the host's answer of what it fired while the window was closed.
// No platform code: both shells read the page's messages with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace agrolik::watch {

inline constexpr std::size_t kMaxScheduleBytes = 64 * 1024;
inline constexpr std::size_t kMaxAlarms = 100;
inline constexpr std::size_t kMaxNameUnits = 200;  // UTF-16 code units, as the page counts
inline constexpr std::size_t kMaxSoundBytes = 5 * 1024 * 1024;
// The own sound's message: its base64 text and a little room for the envelope.
inline constexpr std::size_t kMaxMessageBytes = (kMaxSoundBytes + 2) / 3 * 4 + 1024;
// The furthest a due time can lie from the epoch and still be a date (as in the page).
inline constexpr std::int64_t kLatestDueMs = 8'640'000'000'000'000;

// None: the player chose no sound ("" in the schedule); the notification alone tells.
enum class Sound { Kogut, Krowa, Own, None };

struct Alarm {
  std::string name;  // UTF-8
  std::int64_t dueMs = 0;  // ms since the Unix epoch
  bool operator==(const Alarm&) const = default;
};

struct Schedule {
  bool ringAfterClose = false;
  Sound sound = Sound::Kogut;
  std::vector<Alarm> alarms;
  // Whether the watch starts at login; nothing when the page did not say (it says
  // so only once it knows what is on disk), and then the entry stays as it is.
  std::optional<bool> watchAtLogin;
};

struct OwnSound {
  std::string bytes;  // the file as the player chose it, decoded
};

enum class Fault {
  TooLarge,        // over the message's bound before it is even read
  NotJson,         // not JSON text (or not UTF-8)
  UnknownVersion,  // "v" missing or not 1
  UnknownType,     // "typ" missing or not one we know
  BadField,        // a field of a known message is missing, of the wrong kind or out of bounds
};

struct Rejected {
  Fault fault;
  std::string detail;  // for the log: which field and why
};

using Message = std::variant<Schedule, OwnSound, Rejected>;

Message parseMessage(std::string_view utf8);

// The short name of a fault, for the log line.
const char* faultName(Fault fault);

// Each kind of fault is logged once per run, so a page that keeps sending the
// same broken text does not fill the log.
class FaultLog {
 public:
  // True the first time `fault` is seen.
  bool firstOf(Fault fault) { return seen_.insert(fault).second; }

 private:
  std::set<Fault> seen_;
};

// {"v":1,"wystrzelone":[{"nazwa":…,"termin":…},…]}
std::string firedListJson(const std::vector<Alarm>& fired);

// Standard base64 (RFC 4648, with padding, nothing else in the text); nothing when
// the text is not that or decodes to more than `maxBytes`.
bool decodeBase64(std::string_view text, std::size_t maxBytes, std::string& out);

// UTF-16 code units of a UTF-8 text that is known to be valid.
std::size_t utf16Units(std::string_view utf8);

}  // namespace agrolik::watch
