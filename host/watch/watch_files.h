// The files the window's program and the watcher share in the data folder. Their
// names are the program's own: the page never names a path.
#pragma once

namespace agrolik::watch {

// What the watcher fired while the window was closed, as firedText writes it; the
// window's program answers /host/wystrzelone.json with it.
inline constexpr const char* kFiredFileName = "fired-alarms.json";
// The player's own alarm sound, as the page handed it over.
inline constexpr const char* kOwnSoundFileName = "own-alarm-sound";
// Present once the player has been told that closing the window keeps the alarms.
inline constexpr const char* kNoteShownFileName = "watch-note-shown";
// The executable that keeps watch, beside the program or in its libexec folder.
inline constexpr const char* kWatcherName = "agrolik-watch";

}  // namespace agrolik::watch
