// What starts the watch at login: the autostart entry reads back, through GLib's
// own key-file and command-line parsing (what a session's autostart uses), as the
// very path it was made from, whatever that path holds; the Run value quotes the path.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "watch/login_start.h"

namespace agrolik::watch {
namespace {

std::vector<std::string> execArguments(const std::string& entry) {
  GKeyFile* file = g_key_file_new();
  std::vector<std::string> args;
  if (g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr)) {
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    gchar** argv = nullptr;
    // A launcher turns "%%" back into "%" when it expands field codes; GLib's parser leaves
    // that to us, and this entry has no other field codes.
    std::string line = exec ? exec : "";
    for (std::size_t at = line.find("%%"); at != std::string::npos; at = line.find("%%", at + 1)) line.erase(at, 1);
    if (g_shell_parse_argv(line.c_str(), nullptr, &argv, nullptr))
      for (gchar** a = argv; *a; ++a) args.push_back(*a);
    g_strfreev(argv);
    g_free(exec);
  }
  g_key_file_free(file);
  return args;
}

TEST(LoginStart, ExecGivesBackTheProgramsPathWhateverItHolds) {
  const char* paths[] = {
      "/usr/bin/agrolik",
      "/home/łukasz/Moje programy/agrolik",
      "/opt/100% \"pewne\"/$HOME/`x`/a\\b/agrolik",
      "/tmp/tab\there/new\nline/agrolik",
  };
  for (const char* path : paths) {
    const auto entry = autostartEntry(path);
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(execArguments(*entry), (std::vector<std::string>{path, "--czuwanie"})) << *entry;
    EXPECT_TRUE(isOurAutostartEntry(*entry));
    EXPECT_NE(entry->find("\nNoDisplay=true\n"), std::string::npos);
    EXPECT_NE(entry->find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
  }
}

TEST(LoginStart, RefusesWhatAnEntryCannotCarry) {
  EXPECT_FALSE(autostartEntry("agrolik"));             // not a path of its own
  EXPECT_FALSE(autostartEntry("/home/\xff\xfe/agrolik"));  // not UTF-8
  EXPECT_FALSE(autostartEntry(std::string("/a\0b", 4)));
}

TEST(LoginStart, AnEntryTurnedOffOrNotOursReadsAsOff) {
  const std::string ours = *autostartEntry("/usr/bin/agrolik");
  EXPECT_FALSE(isOurAutostartEntry(ours + "Hidden=true\n"));
  std::string disabled = ours;
  disabled.replace(disabled.find("Autostart-enabled=true"), 22, "Autostart-enabled=false");
  EXPECT_FALSE(isOurAutostartEntry(disabled));
  EXPECT_FALSE(isOurAutostartEntry("[Desktop Entry]\nExec=/usr/bin/agrolik\n"));
  EXPECT_FALSE(isOurAutostartEntry(""));
}

TEST(LoginStart, RunValueQuotesThePath) {
  EXPECT_EQ(runValue("C:\\Users\\Łucja Nowak\\AppData\\Local\\Programs\\Agrolik\\agrolik.exe"),
            "\"C:\\Users\\Łucja Nowak\\AppData\\Local\\Programs\\Agrolik\\agrolik.exe\" --czuwanie");
}

}  // namespace
}  // namespace agrolik::watch
