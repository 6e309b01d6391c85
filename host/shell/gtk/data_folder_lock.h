// Only one process at a time writes the data folder: it holds an flock on a file
// there for its whole life. The window's program and the watcher that keeps the
// alarms after the window is closed take the same lock, so neither ever writes
// beside the other. No GTK here: the watcher never loads the web engine.
#pragma once

#include <chrono>
#include <string>

namespace agrolik::gtk {

// The lock file in the data folder. Holds "<pid> running" or "<pid> closing".
inline constexpr const char* kLockFileName = "agrolik.lock";

class DataFolderLock {
 public:
  enum class State { Held, Busy, Unavailable };

  // Tries to take the folder's lock. While another process holds it and has said
  // it is closing, waits up to `patience` for it to finish.
  DataFolderLock(const std::string& folder, std::chrono::milliseconds patience);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State state() const { return state_; }
  // Tells a start that finds the lock taken that this process is on its way out.
  void markClosing();

 private:
  void writeHolder(const char* what);
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace agrolik::gtk
