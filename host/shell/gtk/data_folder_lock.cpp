#include "shell/gtk/data_folder_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace agrolik::gtk {
namespace {

bool holderIsClosing(int fd) {
  char text[64] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  return got > 0 && std::strstr(text, " closing") != nullptr;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder, std::chrono::milliseconds patience) {
  const std::string path = folder + "/" + kLockFileName;
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Nothing to lock with (a read-only folder would fail WebKit too): go on as
    // before there was a lock rather than refuse the player their program.
    std::fprintf(stderr, "agrolik: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return;
  }
  const gint64 deadline = g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(patience).count();
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      state_ = State::Held;
      writeHolder("running");
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      std::fprintf(stderr, "agrolik: cannot lock %s: %s\n", path.c_str(), std::strerror(errno));
      return;  // Unavailable: the file system has no locks
    }
    // A copy that is closing lets go within a moment; a running one does not.
    if (!holderIsClosing(fd_) || g_get_monotonic_time() >= deadline) {
      state_ = State::Busy;
      return;
    }
    g_usleep(50 * 1000);
  }
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
}

void DataFolderLock::markClosing() {
  if (state_ == State::Held) writeHolder("closing");
}

void DataFolderLock::writeHolder(const char* what) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%ld %s\n", static_cast<long>(getpid()), what);
  if (n <= 0 || ftruncate(fd_, 0) != 0) return;
  if (pwrite(fd_, text, static_cast<std::size_t>(n), 0) < 0) return;
}

}  // namespace agrolik::gtk
