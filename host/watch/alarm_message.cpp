/*
 * Checks and reads the JSON messages the page sends about alarms, and writes the list of fired
 * alarms back. parseMessage bounds the size, mends lone surrogate escapes and parses with a depth
 * limit. It then dispatches on "typ" to readSchedule, which calls readAlarm for each entry, or to
 * readOwnSound, which uses decodeBase64. Every refusal comes back as a Rejected value carrying a
 * Fault and a detail, not as an exception. utf16Units measures names in UTF-16 units, as
 * JavaScript string lengths do.
 */
#include "watch/alarm_message.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <stdexcept>

namespace agrolik::watch {
namespace {

using nlohmann::json;

// The deepest the page's messages go: the message, its list of alarms, one alarm.
constexpr int kMaxDepth = 3;

// Thrown from inside the parser callback to abort at once, and caught in parseMessage as NotJson.
struct TooDeep : std::runtime_error {
  TooDeep() : std::runtime_error("nested deeper than a message goes") {}
};

Rejected bad(Fault fault, std::string detail) { return Rejected{fault, std::move(detail)}; }

// Reads four hex digits at `at` into 0..0xFFFF, or gives -1 when fewer than four remain or one is
// not hex. Because -1 lies below 0xD800, a malformed escape is never taken for a surrogate. For
// example, "d83c" gives 0xD83C.
int hexValue(std::string_view text, std::size_t at) {
  if (text.size() - at < 4) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The page's JSON.stringify writes half a surrogate pair left in a JavaScript string
// (a name cut or damaged elsewhere) as an escape such as \ud83c, which no UTF-8 text
// can hold and the JSON reader refuses. One such name must not cost the whole schedule,
// so each unpaired escape becomes U+FFFD's, as wide as the one it replaces (the bounds
// read the same text). Nothing when there is none, which is the page's usual text.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text) {
  std::optional<std::string> out;
  // The search always resumes past the escape just handled, so a replaced or skipped escape is
  // never read twice.
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    // Every backslash opens an escape, so \\ud83c is a backslash and text, not a surrogate.
    if (at + 1 >= text.size() || text[at + 1] != 'u') {
      at += 2;
      continue;
    }
    const int unit = hexValue(text, at + 2);
    if (unit < 0xD800 || unit > 0xDFFF) {
      at += 2;
      continue;
    }
    const bool paired = unit <= 0xDBFF && text.size() - at >= 12 && text[at + 6] == '\\' && text[at + 7] == 'u' &&
                        hexValue(text, at + 8) >= 0xDC00 && hexValue(text, at + 8) <= 0xDFFF;
    if (paired) {
      at += 12;
      continue;
    }
    // The copy is made only at the first lone escape, so text without one returns nullopt and is
    // parsed in place.
    if (!out) out.emplace(text);
    out->replace(at, 6, "\\uFFFD");
    at += 6;
  }
  return out;
}

// nlohmann keeps non-negative integers that were written without a sign as unsigned, so both kinds
// must be accepted.
bool isInteger(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

std::variant<Alarm, Rejected> readAlarm(const json& item, std::size_t index) {
  const std::string at = "alarmy[" + std::to_string(index) + "]";
  if (!item.is_object()) return bad(Fault::BadField, at + " is not an object");
  const auto name = item.find("nazwa");
  if (name == item.end() || !name->is_string()) return bad(Fault::BadField, at + ".nazwa is not text");
  const std::string& text = name->get_ref<const std::string&>();
  // A name is measured in UTF-16 units, so an emoji counts 2. Empty names are refused as well as
  // overlong ones.
  const std::size_t units = utf16Units(text);
  if (units == 0 || units > kMaxNameUnits)
    return bad(Fault::BadField, at + ".nazwa has " + std::to_string(units) + " characters");
  const auto due = item.find("termin");
  if (due == item.end() || !isInteger(*due)) return bad(Fault::BadField, at + ".termin is not a whole number");
  // An unsigned value beyond int64 is beyond the clock too.
  if (due->is_number_unsigned() && due->get<std::uint64_t>() > static_cast<std::uint64_t>(kLatestDueMs))
    return bad(Fault::BadField, at + ".termin is beyond the clock");
  // The unsigned case was bounded just above, so this conversion cannot wrap. Zero and negative
  // times are refused.
  const std::int64_t ms = due->get<std::int64_t>();
  if (ms <= 0 || ms > kLatestDueMs) return bad(Fault::BadField, at + ".termin is beyond the clock");
  return Alarm{text, ms};
}

Message readSchedule(const json& message) {
  const auto ring = message.find("dzwonPoZamknieciu");
  if (ring == message.end() || !ring->is_boolean()) return bad(Fault::BadField, "dzwonPoZamknieciu is not true/false");
  Schedule schedule;
  schedule.ringAfterClose = ring->get<bool>();
  // czuwajOdZalogowania is optional: when absent, the Schedule keeps its default; when present, it
  // must be a boolean.
  if (const auto login = message.find("czuwajOdZalogowania"); login != message.end()) {
    if (!login->is_boolean()) return bad(Fault::BadField, "czuwajOdZalogowania is not true/false");
    schedule.watchAtLogin = login->get<bool>();
  }

  const auto sound = message.find("dzwiek");
  // A missing or non-text dzwiek leaves choice null and falls through to the refusal. The empty
  // string is the only way to choose no sound.
  const std::string* choice = sound != message.end() && sound->is_string() ? &sound->get_ref<const std::string&>() : nullptr;
  if (choice && *choice == "kogut.mp3") schedule.sound = Sound::Kogut;
  else if (choice && *choice == "krowa.mp3") schedule.sound = Sound::Krowa;
  else if (choice && *choice == "wlasny") schedule.sound = Sound::Own;
  else if (choice && choice->empty()) schedule.sound = Sound::None;
  else return bad(Fault::BadField, "dzwiek is not one of kogut.mp3, krowa.mp3, wlasny, \"\"");

  const auto list = message.find("alarmy");
  if (list == message.end() || !list->is_array()) return bad(Fault::BadField, "alarmy is not a list");
  // The alarm count is checked before reserving, so a long list cannot make a large allocation.
  if (list->size() > kMaxAlarms)
    return bad(Fault::BadField, "alarmy has " + std::to_string(list->size()) + " alarms");
  schedule.alarms.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    auto alarm = readAlarm((*list)[i], i);
    // The first bad alarm rejects the whole schedule, and its index names it in the detail.
    if (auto* r = std::get_if<Rejected>(&alarm)) return std::move(*r);
    schedule.alarms.push_back(std::move(std::get<Alarm>(alarm)));
  }
  return schedule;
}

Message readOwnSound(const json& message) {
  const auto data = message.find("dane");
  if (data == message.end() || !data->is_string()) return bad(Fault::BadField, "dane is not text");
  OwnSound sound;
  // The decoded size is checked against kMaxSoundBytes before any byte is decoded.
  if (!decodeBase64(data->get_ref<const std::string&>(), kMaxSoundBytes, sound.bytes))
    return bad(Fault::BadField, "dane is not base64 of at most 5 MiB");
  if (sound.bytes.empty()) return bad(Fault::BadField, "dane is empty");
  return sound;
}

}  // namespace

Message parseMessage(std::string_view utf8) {
  // The overall bound is checked before mending and parsing. Replacements keep the width, so the
  // later schedule bound reads the same length.
  if (utf8.size() > kMaxMessageBytes)
    return bad(Fault::TooLarge, std::to_string(utf8.size()) + " bytes");
  const std::optional<std::string> mended = withLoneSurrogatesReplaced(utf8);
  json message;
  try {
    // Nesting is refused as it is read, so no text makes a deep tree in memory.
    message = json::parse(mended ? std::string_view(*mended) : utf8, [](int depth, json::parse_event_t event, json&) {
      // The message opens at depth 0, its list at 1 and an alarm at 2, so any container inside an
      // alarm reaches kMaxDepth and stops the parse.
      if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
          depth >= kMaxDepth)
        throw TooDeep();
      return true;
    });
  } catch (const json::exception& e) {
    return bad(Fault::NotJson, e.what());
  } catch (const TooDeep& e) {
    return bad(Fault::NotJson, e.what());
  }
  if (!message.is_object()) return bad(Fault::NotJson, "not an object");
  const auto version = message.find("v");
  // The version must be the integer 1. A string "1" or a float 1.0 is refused.
  if (version == message.end() || !isInteger(*version) || version->get<std::int64_t>() != 1)
    return bad(Fault::UnknownVersion, "v is not 1");
  const auto type = message.find("typ");
  if (type == message.end() || !type->is_string()) return bad(Fault::UnknownType, "typ is not text");
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "alarmy") {
    // Schedules have their own, tighter-or-equal size limit, applied only once the type is known.
    if (utf8.size() > kMaxScheduleBytes)
      return bad(Fault::TooLarge, "a schedule of " + std::to_string(utf8.size()) + " bytes");
    return readSchedule(message);
  }
  if (kind == "dzwiek") return readOwnSound(message);
  return bad(Fault::UnknownType, "typ is not alarmy or dzwiek");
}

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::TooLarge: return "too large";
    case Fault::NotJson: return "not JSON";
    case Fault::UnknownVersion: return "unknown version";
    case Fault::UnknownType: return "unknown type";
    case Fault::BadField: return "bad field";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

std::string firedListJson(const std::vector<Alarm>& fired) {
  json list = json::array();
  // Builds {"v":1,"wystrzelone":[{"nazwa":…,"termin":…},…]}, one object per fired alarm in the
  // given order. An empty input gives an empty list.
  for (const Alarm& a : fired) list.push_back({{"nazwa", a.name}, {"termin", a.dueMs}});
  return json{{"v", 1}, {"wystrzelone", std::move(list)}}.dump();
}

bool decodeBase64(std::string_view text, std::size_t maxBytes, std::string& out) {
  out.clear();
  // Only padded base64 is accepted: the length must be a multiple of 4, and at most two trailing
  // '=' are counted as padding.
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // For example, "TWE=" has one pad, so 4/4*3-1 = 2 bytes. The limit is checked on this figure
  // before decoding.
  const std::size_t size = text.size() / 4 * 3 - padding;
  if (size > maxBytes) return false;
  // Maps each byte to its 6-bit value, or to -1 for anything outside the standard alphabet,
  // including '=' and '-' and '_'. An '=' inside the body is therefore refused.
  static constexpr auto table = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
  }();
  out.reserve(size);
  const std::size_t body = text.size() - padding;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const int v = table[static_cast<unsigned char>(text[i])];
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    // Each time 8 bits are held, the top 8 are emitted. Tracing "TWE=": T=19, W=22, E=4; a byte is
    // emitted after W and after E, leaving 2 bits, which are 0, giving "Ma".
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  // The bits the padding leaves over are zero in a canonical text.
  if (held > 0 && (bits & ((1u << held) - 1)) != 0) return false;
  // Refuses text whose padding does not match the bits actually decoded.
  if (out.size() != size) return false;
  return true;
}

std::size_t utf16Units(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Only lead bytes are counted. A 4-byte sequence (lead byte 0xF0 or above) counts 2 units, and
    // every other sequence counts 1, so "ż" counts 1 and an emoji counts 2.
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four bytes: beyond the BMP, a surrogate pair
  }
  return units;
}

}  // namespace agrolik::watch
