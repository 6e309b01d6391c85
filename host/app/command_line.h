// What the program does with its arguments: none opens the window; --czuwanie
// keeps watch over the kept alarms without one; --help and --version print and end
// without one; anything else is an error with the usage line. Decided before any window system is touched, so it works without a display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"

namespace agrolik {

struct CommandLine {
  enum class Action { OpenWindow, WatchOnly, PrintAndExit };
  Action action = Action::OpenWindow;
  std::string text;  // what to print (UTF-8), ending in a newline
  bool toStderr = false;
  int status = 0;    // the exit status after printing
};

// The status of an unknown option, as command-line programs commonly use for misuse.
inline constexpr int kUsageStatus = 2;

// `args` without the program's own name.
CommandLine readCommandLine(const AppContext& app, const std::vector<std::string_view>& args);

// "Użycie: agrolik [--czuwanie] [--help] [--version]"
std::string usageLine();

}  // namespace agrolik
