/*
 * Plays one alarm sound through a GStreamer playbin and reports its end once, through the stored
 * callback. play tries the chosen file and then the stand-by. start builds the pipeline and a bus
 * watch that sends end-of-stream and errors to busMessage. busMessage either moves to the stand-by
 * once or calls finished. stop releases the pipeline and the watch, and runs before each play and
 * in the destructor.
 */
#include "watch/alarm_sound.h"

#include <cstdio>
#include <utility>

namespace agrolik::watch {
namespace {

constexpr guint kAudioOnly = 1 << 1;  // playbin's "audio" flag: no video, no subtitles
constexpr double kVolume = 0.8;       // as the page plays it

}  // namespace

AlarmSound::AlarmSound(std::string chosen, std::string standBy)
    : chosen_(std::move(chosen)), standBy_(std::move(standBy)) {}

AlarmSound::~AlarmSound() { stop(); }

void AlarmSound::play(std::function<void()> done) {
  stop();
  done_ = std::move(done);
  // With no chosen file the stand-by plays first, and being on it already, it gets no second try.
  onStandBy_ = chosen_.empty();
  if (start(onStandBy_ ? standBy_ : chosen_)) return;
  // Reached when the chosen file could not start. onStandBy_ is set before the try, so a later bus
  // error does not fall back again.
  if (!onStandBy_ && !standBy_.empty() && (onStandBy_ = true, start(standBy_))) return;
  // Nothing could start, so done runs at once, still inside play.
  finished();
}

bool AlarmSound::start(const std::string& path) {
  if (path.empty()) return false;
  if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return false;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  pipeline_ = gst_element_factory_make("playbin", nullptr);
  if (!pipeline_) {
    g_free(uri);
    return false;
  }
  g_object_set(pipeline_, "uri", uri, "flags", kAudioOnly, "volume", kVolume, nullptr);
  g_free(uri);
  GstBus* bus = gst_element_get_bus(pipeline_);
  watch_ = gst_bus_add_watch(bus, busMessage, this);
  gst_object_unref(bus);
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    stop();
    return false;
  }
  return true;
}

void AlarmSound::stop() {
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
  if (pipeline_) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
  }
}

void AlarmSound::finished() {
  stop();
  // done_ is emptied before the call, so a done that calls play again keeps the callback that play
  // just stored.
  if (auto done = std::exchange(done_, nullptr)) done();
}

gboolean AlarmSound::busMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* self = static_cast<AlarmSound*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      self->finished();
      return G_SOURCE_REMOVE;
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      std::fprintf(stderr, "agrolik-watch: the alarm sound did not play: %s\n", error ? error->message : "?");
      if (error) g_error_free(error);
      self->stop();
      // The fall-back happens once per play. The new start adds its own bus watch, so this watch
      // returns G_SOURCE_REMOVE either way.
      if (!self->onStandBy_ && !self->standBy_.empty()) {
        self->onStandBy_ = true;
        if (self->start(self->standBy_)) return G_SOURCE_REMOVE;
      }
      self->finished();
      return G_SOURCE_REMOVE;
    }
    default:
      return G_SOURCE_CONTINUE;
  }
}

}  // namespace agrolik::watch
