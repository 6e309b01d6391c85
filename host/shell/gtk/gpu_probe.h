// Gathers the facts the compositing choice rests on (render_policy.h) without holding
// up the window: the device nodes and the environment are read at once, and only when
// a GPU device exists is the GL driver asked for its renderer, on a thread of its own
// that runs while GTK and the webview's context are being set up.
#pragma once

#include <future>

#include "shell/gtk/render_policy.h"

namespace agrolik {

class GpuProbe {
 public:
  GpuProbe();  // starts looking
  ~GpuProbe();
  GpuProbe(const GpuProbe&) = delete;
  GpuProbe& operator=(const GpuProbe&) = delete;

  // The choice, waiting for the renderer's answer when one was asked for.
  Compositing choice();

 private:
  GpuOverride override_;
  GpuFacts facts_;
  std::future<std::optional<std::string>> renderer_;
};

}  // namespace agrolik
