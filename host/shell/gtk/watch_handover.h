// Closing the window while alarms run: the web engine goes and the watcher takes
// this process's place (exec, so the process and its id stay, and nothing of WebKit
// stays mapped). The watcher is a small program of its own that never loads WebKit.
#pragma once

#include <functional>
#include <string>

#include "assets/embedded_file.h"
#include "watch/alarm_message.h"

namespace agrolik::gtk {

// This program's file, also after an upgrade replaced it while it ran: "" when unknown.
std::string ownExecutable();
// The path a /proc/self/exe link names: without the kernel's " (deleted)" mark where a
// new file stands at that path (a package upgrade), else as it is.
std::string programPath(std::string linkTarget, const std::function<bool(const std::string&)>& isExecutable);

// The watcher executable: beside this program (the build folder), else in the
// libexec folder of its installation. "" when there is none.
std::string findWatcher();

// Replaces this process by the watcher, which takes `schedule` and the sound it names
// (the built-in ones from `files`, the player's own from the data folder). Returns
// only when that could not be done; the program then ends as it did before.
void continueOnWatch(const watch::Schedule& schedule, const std::string& dataFolder, const EmbeddedFileTable& files);

// `agrolik --czuwanie`: replaces this process by the watcher, which takes the kept
// schedule from the data folder itself once it holds the program's place, with the
// built-in sound that `sound` needs. Returns only when that could not be done.
void continueOnLoginWatch(watch::Sound sound, const std::string& dataFolder, const EmbeddedFileTable& files);

}  // namespace agrolik::gtk
