// The alarm's sound while the window is closed, played by the system's media
// playback (MCI over DirectShow/Media Foundation): the built-in rooster or cow,
// or the player's own sound as the page handed it over. A sound that cannot be
// played gives way to the rooster, and the rooster to the system's beep.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "assets/embedded_file.h"
#include "watch/alarm_message.h"

namespace agrolik::win32 {

class AlarmSound {
 public:
  // Files go into `folder` (the program's data folder) under fixed names.
  AlarmSound(const EmbeddedFileTable& files, std::wstring folder);
  ~AlarmSound();
  AlarmSound(const AlarmSound&) = delete;
  AlarmSound& operator=(const AlarmSound&) = delete;

  // Keeps the page's own sound for later; false when it could not be written.
  bool keepOwn(std::string_view bytes);

  // Starts `choice`; `notify` is told with MM_MCINOTIFY when it has ended. False
  // when nothing could be played through the media playback (the beep sounded).
  bool play(watch::Sound choice, HWND notify);
  // The sound has ended (MM_MCINOTIFY) or is to stop.
  void stop();
  bool playing() const { return open_; }

 private:
  bool start(const std::wstring& path, HWND notify);
  std::wstring builtIn(const char* name);
  std::wstring ownPath() const;

  const EmbeddedFileTable& files_;
  std::wstring folder_;
  bool open_ = false;
};

}  // namespace agrolik::win32
