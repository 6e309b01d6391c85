/*
 * Makes an alarm name fit to place inside desktop text, and cuts texts to a UTF-16 budget.
 * plainName walks the bytes with decodeAt. It writes U+FFFD for each malformed byte and escapes
 * control and bidirectional characters. cutToUnits then trims at character boundaries and leaves
 * one unit for the ellipsis. The two builders measure their fixed parts first and give the name
 * only what remains.
 */
#include "watch/alarm_text.h"

#include <cstdint>

#include "watch/alarm_message.h"

namespace agrolik::watch {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\u2026";

// The code point at `at` and its length in bytes; 0 bytes when no well-formed UTF-8
// character starts there (overlong forms, surrogates and what lies beyond U+10FFFF
// included).
std::pair<char32_t, std::size_t> decodeAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t cp, least;
  // Example: C3 A9 gives length 2 and cp 0x03, then (0x03 << 6) | 0x29 = 0xE9. C0 80 decodes to 0,
  // which is below least, so it is refused as overlong.
  if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07, least = 0x10000;
  else return {0, 0};
  // A sequence cut short by the end of the text counts as malformed.
  if (s.size() - at < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

// The characters the page writes as escapes: Cc, Bidi_Control, U+2028 and U+2029.
bool shownAsEscape(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendEscape(std::string& out, char32_t c) {
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

}  // namespace

std::string plainName(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto [cp, length] = decodeAt(utf8, at);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so a valid character right after a bad byte is still kept.
      ++at;
      continue;
    }
    if (shownAsEscape(cp)) appendEscape(out, cp);
    else out.append(utf8.substr(at, length));
    at += length;
  }
  return out;
}

std::string cutToUnits(std::string_view utf8, std::size_t units) {
  if (utf16Units(utf8) <= units) return std::string(utf8);
  // With no room, even the ellipsis is dropped. Returning here also keeps units - 1 below from
  // wrapping.
  if (units == 0) return {};
  std::size_t kept = 0, end = 0;
  while (end < utf8.size()) {
    std::size_t length = 1;
    while (end + length < utf8.size() && (static_cast<unsigned char>(utf8[end + length]) & 0xC0) == 0x80) ++length;
    // A four-byte character lies beyond the BMP and takes a surrogate pair, which is two units.
    const std::size_t width = length == 4 ? 2 : 1;
    // Example: "abcdefg" cut to 5 keeps "abcd" (4 units) and adds the one-unit ellipsis, for 5 in
    // all.
    if (kept + width > units - 1) break;  // room for the ellipsis
    kept += width;
    end += length;
  }
  return std::string(utf8.substr(0, end)) + std::string(kEllipsis);
}

std::string alarmNotificationText(const std::vector<std::string>& names, std::size_t maxUnits) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += plainName(name);
  }
  const std::size_t ending = utf16Units(kReadyEnding);
  // When maxUnits is no larger than the ending, the names get no room and the ending alone is
  // returned, whole.
  return cutToUnits(joined, maxUnits > ending ? maxUnits - ending : 0) + std::string(kReadyEnding);
}

std::string alarmTitle(std::string_view name, std::string_view when, std::size_t maxUnits) {
  constexpr std::string_view head = "Agrolik \u2014 ";
  // The 1 is the space before when. The head takes 10 units, since the dash is a single unit.
  const std::size_t fixed = utf16Units(head) + 1 + utf16Units(when);
  std::string title(head);
  title += cutToUnits(plainName(name), maxUnits > fixed ? maxUnits - fixed : 0);
  title += ' ';
  title += when;
  return title;
}

}  // namespace agrolik::watch
