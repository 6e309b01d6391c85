// The command line: what each set of arguments does before any window exists.
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/command_line.h"

namespace agrolik {
namespace {

// Sets only the product name, version and window title; every other field is value-initialized.
AppContext context() {
  AppContext app{};
  app.productName = "Agrolik";
  app.version = "2.0.0";
  app.window.title = "Agrolik 2.0";
  return app;
}

TEST(CommandLine, EachArgumentSetDecidesWhatHappens) {
  using enum CommandLine::Action;
  struct Case {
    std::vector<std::string_view> args;
    CommandLine::Action action;
    int status;
    bool toStderr;
    std::string_view starts;  // how the printed text begins
  };
  // Each row gives the arguments and the expected action, exit status, stream and start of the
  // text; kUsageStatus with toStderr marks a usage error.
  const Case cases[] = {
      {{}, OpenWindow, 0, false, ""},
      {{"--version"}, PrintAndExit, 0, false, "Agrolik 2.0.0\n"},
      {{"-V"}, PrintAndExit, 0, false, "Agrolik 2.0.0\n"},
      {{"--help"}, PrintAndExit, 0, false, "Użycie: agrolik [--czuwanie] [--help] [--version]\n"},
      {{"--czuwanie"}, WatchOnly, 0, false, ""},
      {{"--help", "--czuwanie"}, PrintAndExit, kUsageStatus, true, "agrolik: opcji „--czuwanie” nie łączy się z innymi\n"},
      {{"-h"}, PrintAndExit, 0, false, "Użycie: agrolik"},
      {{"--version", "--help"}, PrintAndExit, 0, false, "Użycie: agrolik"},
      {{"--bogus"}, PrintAndExit, kUsageStatus, true, "agrolik: nieznana opcja „--bogus”\nUżycie: agrolik"},
      // An unknown word is an error even beside a known option, and a file name is no option.
      {{"--help", "-x"}, PrintAndExit, kUsageStatus, true, "agrolik: nieznana opcja „-x”\n"},
      {{"plik.ics"}, PrintAndExit, kUsageStatus, true, "agrolik: nieznana opcja „plik.ics”\n"},
  };
  // readCommandLine is called afresh with a new context for every case, so no case depends on
  // another.
  for (const Case& c : cases) {
    const CommandLine got = readCommandLine(context(), c.args);
    // The trace names only the first argument, or "(none)" for the empty list.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : std::string(c.args.front()));
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.toStderr, c.toStderr);
    // Only the start is checked, so cases can leave out the rest of the usage text.
    EXPECT_TRUE(got.text.starts_with(c.starts)) << got.text;
  }
}

// The help text must hold both option lines with their exact spacing and end with a newline.
TEST(CommandLine, HelpNamesBothOptionsInPolish) {
  const std::string help = readCommandLine(context(), {"--help"}).text;
  EXPECT_NE(help.find("--version  wypisuje wersję programu i kończy"), std::string::npos) << help;
  EXPECT_NE(help.find("-h, --help     wypisuje tę pomoc i kończy"), std::string::npos) << help;
  EXPECT_TRUE(help.ends_with("\n"));
}

}  // namespace
}  // namespace agrolik
