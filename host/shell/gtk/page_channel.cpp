/*
 * Joins WebKit's "agrolik" script message handler to PageChannel and serves the fired list back to
 * the page. A message goes from messageReceived to receive, which parses it with
 * watch::parseMessage. A rejected message is logged once per fault kind. An own sound is written
 * to a file. A schedule is fed to watch_, kept on disk, and carries the login setting. answer
 * serves kFiredPath from the fired file and the kept missed alarms and sets firedServed_. The next
 * schedule from the page then drops those lists from the kept file and deletes the fired file, so
 * the expected order is answer first, then a schedule.
 */
#include "shell/gtk/page_channel.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <utility>

#include "shell/gtk/kept_file.h"
#include "shell/gtk/login_autostart.h"
#include "watch/kept_schedule.h"
#include "watch/watch_files.h"
#include "watch/watch_state.h"

namespace agrolik::gtk {
namespace {

std::string inFolder(const std::string& folder, const char* name) { return folder + "/" + name; }

// A value that is not a string is passed on as empty text, so the parser rejects it and logs it
// the usual way.
void messageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  auto* channel = static_cast<PageChannel*>(data);
  if (!jsc_value_is_string(value)) {
    channel->receive("");  // refused and logged like any other malformed message
    return;
  }
  char* text = jsc_value_to_string(value);
  channel->receive(text ? text : "");
  g_free(text);
}

}  // namespace

PageChannel::PageChannel(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), manager_(webkit_user_content_manager_new()) {
  // The detailed signal name "script-message-received::agrolik" matches only this handler's
  // messages; the handler is connected before it is registered.
  g_signal_connect(manager_, (std::string("script-message-received::") + kMessageHandlerName).c_str(),
                   G_CALLBACK(messageReceived), this);
  webkit_user_content_manager_register_script_message_handler(manager_, kMessageHandlerName);
}

PageChannel::~PageChannel() {
  // Disconnecting by this pointer stops callbacks into a destroyed channel while other references
  // to the manager remain.
  g_signal_handlers_disconnect_by_data(manager_, this);
  g_object_unref(manager_);
}

void PageChannel::receive(std::string_view text) {
  watch::Message message = watch::parseMessage(text);
  if (auto* rejected = std::get_if<watch::Rejected>(&message)) {
    if (faults_.firstOf(rejected->fault))
      std::fprintf(stderr, "agrolik: a message of the page was refused (%s: %s)\n", watch::faultName(rejected->fault),
                   rejected->detail.c_str());
    return;
  }
  if (auto* sound = std::get_if<watch::OwnSound>(&message)) {
    GError* error = nullptr;
    const std::string path = inFolder(dataFolder_, watch::kOwnSoundFileName);
    if (!g_file_set_contents_full(path.c_str(), sound->bytes.data(), static_cast<gssize>(sound->bytes.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
      // std::exchange returns the old flag, so only the first failure in this channel's lifetime
      // is logged.
      if (!std::exchange(soundFailureLogged_, true))
        std::fprintf(stderr, "agrolik: the own alarm sound was not kept: %s\n", error ? error->message : "?");
      if (error) g_error_free(error);
    }
    return;
  }
  schedule_ = std::get<watch::Schedule>(std::move(message));
  watch_.scheduleReceived(*schedule_);
  keepSchedule();
  // An absent watchAtLogin leaves the autostart entry untouched.
  if (schedule_->watchAtLogin) applyLoginSetting(*schedule_->watchAtLogin);
  // The page sends its schedule only once it has recorded what it was given.
  if (firedServed_) {
    g_unlink(inFolder(dataFolder_, watch::kFiredFileName).c_str());
    firedServed_ = false;
  }
}

void PageChannel::keepSchedule() {
  watch::KeptSchedule kept;
  // Until the page has been served the lists, the fired and missed alarms of the old kept file are
  // carried over; once it has been served, they start empty.
  if (!firedServed_)
    if (std::optional<watch::KeptSchedule> old = readKeptSchedule(dataFolder_, nullptr)) {
      kept.fired = std::move(old->fired);
      kept.missed = std::move(old->missed);
    }
  kept.schedule = *schedule_;
  // The page in its window watches from here on.
  kept.watchedUntilMs = g_get_real_time() / 1000;
  writeKeptSchedule(dataFolder_, kept, "agrolik");
}

void PageChannel::applyLoginSetting(bool on) {
  // Nothing is written when the disk already matches, for example an entry removed by hand and a
  // page that says off.
  if (on == autostartOn()) return;
  if (const std::optional<std::string> trouble = setAutostart(on)) {
    std::fprintf(stderr, "agrolik: %s\n", trouble->c_str());
    if (tellTrouble_) tellTrouble_(*trouble);
  }
}

bool PageChannel::answer(std::string_view path, Response& response) {
  if (path != kFiredPath) return false;
  std::vector<watch::Alarm> fired;
  gchar* text = nullptr;
  gsize length = 0;
  const std::string file = inFolder(dataFolder_, watch::kFiredFileName);
  // A missing or unreadable file leaves the fired list empty.
  if (g_file_get_contents(file.c_str(), &text, &length, nullptr)) {
    // A damaged list gives nothing rather than a wrong answer.
    if (auto read = watch::parseFiredList(std::string_view(text, length))) fired = std::move(*read);
    g_free(text);
  }
  std::vector<watch::Alarm> missed;
  if (std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder_, nullptr)) missed = std::move(kept->missed);
  // Set even when both lists are empty: the next schedule still clears them.
  firedServed_ = true;
  response.status = 200;
  response.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
  // The login setting is reported as it is on disk, not as the page last sent it.
  response.body = watch::handOverJson(fired, missed, autostartOn());
  return true;
}

}  // namespace agrolik::gtk
