// Alarms that ring with the window closed. While the window is open the page
// tells the watcher its schedule and hands it its own sound; when the window
// closes with alarms still to come (and the player wants it), the program keeps
// watch without the webview: an icon in the notification area, one timer armed
// to the next alarm, a notification and the sound at each. The window comes back
// from the icon, the notification or a second start, and the page then asks
// what fired meanwhile. The last alarm fired, the program ends. The first time
// ever, a notification tells the player that the program goes on and how to end it.
// Every schedule is also kept in the data folder, with what the watch rang and up to
// when anything watched, so that `agrolik --czuwanie` (from the Run key, at login)
// can watch over it later without the webview and tell at once what passed meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/embedded_file.h"
#include "assets/request_handler.h"
#include "shell/win32/alarm_sound.h"
#include "watch/alarm_watch.h"

namespace agrolik::win32 {

enum class WatchEnd {
  ShowWindow,  // the player asked for the window: make it anew
  Quit,        // the last alarm fired, the player chose "Zakończ", or the session ended
};

class Watcher {
 public:
  Watcher(const EmbeddedFileTable& files, std::wstring dataFolder);

  // A message the page posted, as its text; what is not a valid message changes
  // nothing and is logged once per kind.
  void pageSaid(std::string_view utf8);

  // The answer to `uri` when it asks for the alarms fired while the window was
  // closed; nothing for any other request.
  std::optional<Response> answer(const std::wstring& uri, const std::wstring& origin);

  // Whether the window, closing now, leaves the program on watch.
  bool shouldWatch() const;

  // Keeps watch until the window is wanted again or nothing is left to ring.
  WatchEnd keepWatch();

  // `agrolik --czuwanie`: takes the kept schedule; false when there is nothing to
  // tell or to ring (an unusable schedule is logged once). keepWatch then tells what
  // passed while nothing watched and rings the rest.
  bool takeKeptSchedule();

  // A plain start: what passed while nothing watched is recorded as told (the page
  // gets it for its note) and its notification text returned, once.
  std::optional<std::wstring> catchUpAtStart();

  // The window is closing (or the program ends): watched until now.
  void watchedUntilNow();

 private:
  void keepSchedule(const watch::Schedule& schedule);

  std::vector<watch::Alarm> missed_;  // to be told when the watch starts (at login)
  std::int64_t watchFromMs_ = -1;     // the kept schedule's start of the watch, or now
  bool handedOver_ = false;           // the page asked what happened: the next schedule clears the lists
  std::wstring dataFolder_;
  watch::AlarmWatch watch_;
  watch::FaultLog faults_;
  AlarmSound sound_;
};

}  // namespace agrolik::win32
