// The alarm sound of the watcher, played with GStreamer (as the page's sound is
// inside WebKit). GStreamer is started only for the first alarm, so a watcher that
// waits holds none of it. A sound that cannot be played gives way to the stand-by
// (the built-in rooster), as the page's own choice of sound would.
#pragma once

#include <gst/gst.h>

#include <functional>
#include <string>

namespace agrolik::watch {

class AlarmSound {
 public:
  // Files to play, as paths; "" for none.
  AlarmSound(std::string chosen, std::string standBy);
  ~AlarmSound();
  AlarmSound(const AlarmSound&) = delete;
  AlarmSound& operator=(const AlarmSound&) = delete;

  // Plays the sound from its start; `done` is called once it has ended, failed or
  // there was nothing to play. A play while one runs starts it again.
  void play(std::function<void()> done);
  bool playing() const { return pipeline_ != nullptr; }

 private:
  bool start(const std::string& path);
  void stop();
  void finished();
  static gboolean busMessage(GstBus*, GstMessage* message, gpointer self);

  std::string chosen_, standBy_;
  bool onStandBy_ = false;
  GstElement* pipeline_ = nullptr;
  guint watch_ = 0;
  std::function<void()> done_;
};

}  // namespace agrolik::watch
