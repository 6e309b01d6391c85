// The page's one message channel to the program ("agrolik" script message handler):
// its alarm schedule and the bytes of the player's own alarm sound, both taken as
// untrusted input (watch/alarm_message.h). And the way back: what the watcher fired
// while the window was closed, answered on the page's origin at /host/wystrzelone.json.
#pragma once

#include <webkit2/webkit2.h>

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
  bool wantsWatch(std::int64_t nowMs) const { return schedule_ && watch_.shouldWatch(nowMs); }
  const std::string& dataFolder() const { return dataFolder_; }

 private:

  std::string dataFolder_;
  WebKitUserContentManager* manager_ = nullptr;
  std::optional<watch::Schedule> schedule_;
  watch::AlarmWatch watch_;
  bool firedServed_ = false;
  watch::FaultLog faults_;
  bool soundFailureLogged_ = false;
};

}  // namespace agrolik::gtk
