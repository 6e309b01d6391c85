// Start-up: the context, then the window with its webview, then the message loop.
// Any failure to get that far is reported once on stderr and ends the process
// with a non-zero status; closing the window ends it with 0.
#include <cstdio>
#include <exception>
#include <string>

#include "app/app_context.h"
#include "shell/shell.h"

int main() {
  try {
    const agrolik::AppContext app = agrolik::makeAppContext();
    return agrolik::runMainWindow(app);
  } catch (const std::exception& e) {
    const std::string line = std::string(agrolik::kStartFailurePrefix) + e.what() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return 1;
  } catch (...) {
    const std::string line = std::string(agrolik::kStartFailurePrefix) + "unknown error\n";
    std::fputs(line.c_str(), stderr);
    return 1;
  }
}
