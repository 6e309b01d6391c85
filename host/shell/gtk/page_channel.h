// The page's one message channel to the program ("agrolik" script message handler):
// its alarm schedule and the bytes of the player's own alarm sound, both taken as
// untrusted input (watch/alarm_message.h); each schedule is kept in the data folder
// (watch/kept_schedule.h) and carries the login setting, which this writes to disk.
// And the way back: what the watcher fired while the window was closed, what was
// told as missed while nothing watched, and the login setting as on disk, answered on
// the page's origin at /host/wystrzelone.json.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/request_handler.h"
#include "watch/alarm_message.h"
#include "watch/alarm_watch.h"

namespace agrolik::gtk {

inline constexpr const char* kMessageHandlerName = "agrolik";
inline constexpr std::string_view kFiredPath = "/host/wystrzelone.json";

class PageChannel {
 public:
  explicit PageChannel(std::string dataFolder);
  ~PageChannel();
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  // The content manager the view is made with: the page's messages arrive through it.
  WebKitUserContentManager* contentManager() const { return manager_; }

  // Answers `path` (already cut from the origin) when it is the fired list.
  bool answer(std::string_view path, Response& response);

  // One message from the page, as text.
  void receive(std::string_view text);

  // The last schedule the page sent, if any.
  const std::optional<watch::Schedule>& schedule() const { return schedule_; }
  // Whether closing the window now keeps the program on watch (as the page last said).
  bool wantsWatch() const { return schedule_ && watch_.shouldWatch(); }
  const std::string& dataFolder() const { return dataFolder_; }

  // How a failure the player must know of is told (the login setting not written):
  // the Polish text. Unset, it goes to stderr only.
  void onTrouble(std::function<void(const std::string&)> tell) { tellTrouble_ = std::move(tell); }

 private:
  // The schedule just received replaces the kept one; what the watcher rang and what
  // was told as missed stay until the page has been handed them.
  void keepSchedule();
  void applyLoginSetting(bool on);

  std::function<void(const std::string&)> tellTrouble_;

  std::string dataFolder_;
  WebKitUserContentManager* manager_ = nullptr;
  std::optional<watch::Schedule> schedule_;
  watch::AlarmWatch watch_;
  bool firedServed_ = false;
  watch::FaultLog faults_;
  bool soundFailureLogged_ = false;
};

}  // namespace agrolik::gtk
