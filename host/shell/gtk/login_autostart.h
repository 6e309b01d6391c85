// The setting that starts the watch at login on Linux: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/pl.agrolik.kalkulator.desktop, which starts this very
// program with --czuwanie. What is on disk is the setting: an entry the player
// removed or turned off by hand reads as off.
#pragma once

#include <optional>
#include <string>

namespace agrolik::gtk {

// Whether our entry is there and not turned off.
bool autostartOn();

// Writes or removes the entry; the Polish reason when that could not be done
// (nothing changed then).
std::optional<std::string> setAutostart(bool on);

}  // namespace agrolik::gtk
