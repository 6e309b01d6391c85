// Start-up: the command line, the context, then the window with its webview, then
// the message loop. Any failure to get that far is reported on stderr and in a
// window of the platform, and ends the process with a non-zero status; closing the
// window ends it with 0.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/command_line.h"
#include "shell/shell.h"

namespace {

void printStartFailure(const char* what) {
  const std::string line = std::string(agrolik::kStartFailurePrefix) + what + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  const agrolik::AppContext app = agrolik::makeAppContext();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const agrolik::CommandLine command = agrolik::readCommandLine(app, args);
  if (command.action == agrolik::CommandLine::Action::PrintAndExit) {
    agrolik::printForUser(command.text, command.toStderr);
    return command.status;
  }
  try {
    // --czuwanie: on watch without a window, which comes only when the player asks.
    if (command.action == agrolik::CommandLine::Action::WatchOnly) return agrolik::runLoginWatch(app);
    return agrolik::runMainWindow(app);
  } catch (const agrolik::StartError& e) {
    printStartFailure(e.what());
    agrolik::tellStartFailure(e);
    return 1;
  } catch (const std::exception& e) {
    printStartFailure(e.what());
    agrolik::tellStartFailure(agrolik::StartError(e.what()));
    return 1;
  } catch (...) {
    printStartFailure("unknown error");
    agrolik::tellStartFailure(agrolik::StartError("unknown error"));
    return 1;
  }
}
