// What makes the watch start at login: the XDG autostart entry (Linux) and the
// value under the Run key (Windows). Both start the program itself with --czuwanie;
// the texts are made here, the files and the registry are the shells'. No platform
// code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace agrolik::watch {

inline constexpr const char* kWatchOption = "--czuwanie";
// In $XDG_CONFIG_HOME/autostart: the application's identifier, as its menu entry.
inline constexpr const char* kAutostartFileName = "pl.agrolik.kalkulator.desktop";
// The value's name under HKCU\Software\Microsoft\Windows\CurrentVersion\Run.
inline constexpr const char* kRunValueName = "Agrolik";

// One argument of an Exec= key, quoted the way desktop launchers unquote it
// (always in double quotes; " ` $ \ escaped; % doubled) and then escaped as a
// string value of the file (\ doubled, newline, tab and return written out).
// Nothing when the text is not UTF-8 or holds a character the file cannot carry.
std::optional<std::string> desktopExecArgument(std::string_view argument);

// The whole autostart entry for the program at `programPath` (absolute, UTF-8);
// nothing when that path cannot be written into one.
std::optional<std::string> autostartEntry(std::string_view programPath);

// Whether `text` is an entry this program wrote (so it may be removed, and counts
// as the setting being on): ours by its Exec line with --czuwanie and not hidden.
bool isOurAutostartEntry(std::string_view text);

// The Run value's data for the program at `exePath` (UTF-8): the quoted path and
// --czuwanie.
std::string runValue(std::string_view exePath);

}  // namespace agrolik::watch
