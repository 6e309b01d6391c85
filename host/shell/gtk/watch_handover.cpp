#include "shell/gtk/watch_handover.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "assets/asset_lookup.h"
#include "watch/watch_files.h"
#include "watch/watch_state.h"

#ifndef AGROLIK_WATCHER_FROM_BIN
#define AGROLIK_WATCHER_FROM_BIN "../libexec/agrolik/agrolik-watch"
#endif

namespace agrolik::gtk {
namespace {

// The bytes in an anonymous file that the watcher inherits: nothing on disk to clean up.
// Closed on exec until the watcher's own exec (passOn): no other program started from
// here (a link in the browser) gets it.
int memoryFile(const char* name, std::string_view bytes) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

int builtInSound(const EmbeddedFileTable& files, watch::Sound sound) {
  const std::string key = "/dzwieki/" + std::string(watch::soundName(sound));
  const std::optional<std::string> bytes = lookUpAsset(files, key);
  return bytes ? memoryFile("agrolik-sound", *bytes) : -1;
}

bool passOn(int fd) {
  const int flags = fcntl(fd, F_GETFD);
  return flags >= 0 && fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

}  // namespace

std::string programPath(std::string linkTarget, const std::function<bool(const std::string&)>& isExecutable) {
  // A package upgrade replaces the file while it runs: the kernel then names the old
  // one "PATH (deleted)", and the new one is at PATH.
  constexpr std::string_view kDeleted = " (deleted)";
  if (linkTarget.ends_with(kDeleted)) {
    std::string replaced = linkTarget.substr(0, linkTarget.size() - kDeleted.size());
    if (isExecutable(replaced)) return replaced;
  }
  return linkTarget;
}

std::string ownExecutable() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return programPath(std::string(path, static_cast<std::size_t>(n)),
                     [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_IS_EXECUTABLE) != FALSE; });
}

std::string findWatcher() {
  const std::string self = ownExecutable();
  if (self.empty()) return {};
  gchar* dir = g_path_get_dirname(self.c_str());
  std::string found;
  for (const char* relative : {watch::kWatcherName, AGROLIK_WATCHER_FROM_BIN}) {
    gchar* path = g_build_filename(dir, relative, nullptr);
    if (g_file_test(path, G_FILE_TEST_IS_EXECUTABLE)) found = path;
    g_free(path);
    if (!found.empty()) break;
  }
  g_free(dir);
  return found;
}

namespace {

// The chosen sound; with an own one, the rooster stands by for a file that will not play.
int soundFor(watch::Sound sound, const EmbeddedFileTable& files) {
  if (sound == watch::Sound::Kogut || sound == watch::Sound::Krowa) return builtInSound(files, sound);
  if (sound == watch::Sound::Own) return builtInSound(files, watch::Sound::Kogut);
  return -1;
}

// `scheduleFd` -1: the watcher reads the kept schedule (a start at login).
void execWatcher(const std::string& dataFolder, int scheduleFd, int soundFd) {
  const std::string watcher = findWatcher();
  const std::string self = ownExecutable();
  if (watcher.empty() || self.empty()) {
    std::fprintf(stderr, "agrolik: no %s to keep the alarms\n", watch::kWatcherName);
    return;
  }
  std::vector<std::string> args = {watcher, "--program=" + self, "--data=" + dataFolder};
  if (scheduleFd >= 0) args.push_back("--schedule-fd=" + std::to_string(scheduleFd));
  else args.push_back("--login");
  if (soundFd >= 0) args.push_back("--sound-fd=" + std::to_string(soundFd));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  if ((scheduleFd < 0 || passOn(scheduleFd)) && (soundFd < 0 || passOn(soundFd))) execv(watcher.c_str(), argv.data());
  std::fprintf(stderr, "agrolik: cannot start %s: %s\n", watcher.c_str(), std::strerror(errno));
}

}  // namespace

void continueOnWatch(const watch::Schedule& schedule, const std::string& dataFolder, const EmbeddedFileTable& files) {
  if (findWatcher().empty()) {
    std::fprintf(stderr, "agrolik: no %s to keep the alarms: ending with the window\n", watch::kWatcherName);
    return;
  }
  const int scheduleFd = memoryFile("agrolik-schedule", watch::scheduleJson(schedule));
  if (scheduleFd < 0) {
    std::fprintf(stderr, "agrolik: cannot hand the alarms over: %s\n", std::strerror(errno));
    return;
  }
  const int soundFd = soundFor(schedule.sound, files);
  execWatcher(dataFolder, scheduleFd, soundFd);
  close(scheduleFd);
  if (soundFd >= 0) close(soundFd);
}

void continueOnLoginWatch(watch::Sound sound, const std::string& dataFolder, const EmbeddedFileTable& files) {
  const int soundFd = soundFor(sound, files);
  execWatcher(dataFolder, -1, soundFd);
  if (soundFd >= 0) close(soundFd);
}

}  // namespace agrolik::gtk
