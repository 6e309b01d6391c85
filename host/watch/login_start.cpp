/*
 * Builds the texts that start the watch at login: the desktop entry for Linux and the Run value
 * for Windows, both ending in the watch option. desktopExecArgument rejects text that is not UTF-8
 * or holds a control character, quotes it for the Exec key, then escapes it as a string value.
 * autostartEntry wraps that in a fixed entry, and isOurAutostartEntry recognises such an entry
 * again by its Exec line.
 */
#include "watch/login_start.h"

#include <cstdint>

namespace agrolik::watch {
namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(std::string_view text) {
  // Each lead byte sets the sequence length and its payload bits; 0xC0, 0xC1 and bytes above 0xF4
  // fall to the rejecting branch.
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 decodes to 0xD800,
    // a surrogate.
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += length;
  }
  return true;
}

bool hasLine(std::string_view text, std::string_view line) {
  // Allowing start to equal the size lets a last line without a newline be compared; end + 1 then
  // passes the size and ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    // A line ending in CRLF matches as well.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l == line) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> desktopExecArgument(std::string_view argument) {
  if (!isUtf8(argument)) return std::nullopt;
  // First the quoting of the Exec key, then the escapes of a string value, which a
  // reader undoes first: a backslash in the path ends up as four.
  std::string quoted = "\"";
  for (const char c : argument) {
    // Newline, tab and return pass here and are written out by the second pass.
    if (c == '\0' || (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F)
      return std::nullopt;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::optional<std::string> autostartEntry(std::string_view programPath) {
  // Only absolute paths are accepted; an empty one is refused.
  if (programPath.empty() || programPath.front() != '/') return std::nullopt;
  const std::optional<std::string> program = desktopExecArgument(programPath);
  if (!program) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Agrolik\n"
         "Comment=Czuwa nad alarmami zbiorów od zalogowania, bez okna; kończy się, gdy nie ma alarmów\n"
         "Exec=" + *program + " " + kWatchOption + "\n"
         "Icon=pl.agrolik.kalkulator\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool isOurAutostartEntry(std::string_view text) {
  // An entry hidden or switched off by the user does not count, so the setting reads as off.
  if (hasLine(text, "Hidden=true") || hasLine(text, "X-GNOME-Autostart-enabled=false")) return false;
  for (std::size_t at = text.find("\nExec="); at != std::string_view::npos; at = text.find("\nExec=", at + 1)) {
    std::size_t end = text.find('\n', at + 1);
    const std::string_view line = text.substr(at + 1, (end == std::string_view::npos ? text.size() : end) - at - 1);
    const std::string suffix = std::string(" ") + kWatchOption;
    // The line must be longer than the suffix, so an Exec line holding only the option does not
    // count.
    if (line.size() > suffix.size() && line.substr(line.size() - suffix.size()) == suffix) return true;
  }
  return false;
}

std::string runValue(std::string_view exePath) {
  // A Windows path holds no double quote, so quoting it whole is enough.
  std::string value = "\"";
  // Example: C:\P\a.exe gives "C:\P\a.exe" --czuwanie.
  value.append(exePath).append("\" ").append(kWatchOption);
  return value;
}

}  // namespace agrolik::watch
