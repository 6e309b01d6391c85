/*
 * Turns the given arguments into one CommandLine: none keeps its defaults, a lone --czuwanie asks
 * to watch without a window, and other input gives text to print and exit, help or version on
 * standard output, or a complaint on stderr with kUsageStatus.
 */
#include "app/command_line.h"

namespace agrolik {

std::string usageLine() { return "Użycie: agrolik [--czuwanie] [--help] [--version]"; }

namespace {

std::string helpText(const AppContext& app) {
  return usageLine() + "\n\n" + std::string(app.window.title) +
         " — kalkulator produkcji i minutnik zbiorów do gry Farmerama.\n"
         "Bez opcji otwiera okno programu. Na jednym koncie działa jeden egzemplarz:\n"
         "kolejne uruchomienie przywołuje już otwarte okno.\n\n"
         "Opcje:\n"
         "  --czuwanie     bez okna czuwa nad zapisanymi alarmami: mówi, które terminy minęły,\n"
         "                 gdy nic nie czuwało, dzwoni o czasie i kończy się po ostatnim;\n"
         "                 tak Agrolik startuje od zalogowania, jeśli to włączono w ustawieniach\n"
         "  -h, --help     wypisuje tę pomoc i kończy\n"
         "  -V, --version  wypisuje wersję programu i kończy\n";
}

}  // namespace

CommandLine readCommandLine(const AppContext& app, const std::vector<std::string_view>& args) {
  CommandLine out;
  if (args.empty()) return out;
  // --czuwanie counts only alone; beside any other option it reaches the loop below and is
  // refused.
  if (args.size() == 1 && args.front() == "--czuwanie") {
    out.action = CommandLine::Action::WatchOnly;
    return out;
  }
  out.action = CommandLine::Action::PrintAndExit;
  bool help = false;
  // Order and repeats do not matter: "-V --help" prints the help, since help wins over version
  // once every argument has passed.
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg != "--version" && arg != "-V") {
      // Nothing else is taken: a mistyped option must not open the window as if all was well.
      out.text = arg == "--czuwanie" ? "agrolik: opcji „--czuwanie” nie łączy się z innymi\n" + usageLine() + "\n"
                                     : "agrolik: nieznana opcja „" + std::string(arg) + "”\n" + usageLine() + "\n";
      out.toStderr = true;
      out.status = kUsageStatus;
      return out;
    }
  }
  // With the values of makeAppContext the version line reads "Agrolik 2.0.0".
  out.text = help ? helpText(app) : std::string(app.productName) + " " + std::string(app.version) + "\n";
  return out;
}

}  // namespace agrolik
