// Whether the webview composites its page on the GPU. On a machine whose OpenGL is a
// software rasterizer (Mesa's llvmpipe, softpipe or swrast: Xvfb, most virtual
// machines, a GPU without its driver), WebKit's accelerated compositing runs on the
// CPU and costs more than painting without it: the first rows of the page reach the
// screen a second later. There WebKit is told never to accelerate; everywhere else it
// keeps its own default. The choice is pure logic over facts gathered by the shell
// (gpu_probe.h), so it can be checked without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace agrolik {

// AGROLIK_GPU: "1" (or "tak", "yes", "on", "true") keeps the GPU, "0" (or "nie",
// "no", "off", "false") avoids it, anything else (or nothing) lets the program look.
enum class GpuOverride { Automatic, Use, Avoid };
GpuOverride gpuOverrideFrom(const char* value);

// A GL_RENDERER string of a rasterizer that runs on the CPU.
bool isSoftwareRenderer(std::string_view renderer);

// Mesa's own switch to software rendering (LIBGL_ALWAYS_SOFTWARE), as Mesa reads it.
bool mesaForcedSoftware(const char* value);

// What the shell found out about the machine.
struct GpuFacts {
  bool forcedSoftware = false;  // LIBGL_ALWAYS_SOFTWARE in effect
  bool gpuDevice = true;        // a device node some GPU driver would use exists
  // The renderer the GL driver names, when it was asked and answered.
  std::optional<std::string> renderer;
};

enum class Compositing { EngineDefault, Never };

// The override first; then CPU compositing is avoided only when the machine surely
// has no GPU to use: Mesa forced to software, no GPU device at all, or a driver that
// names a software rasterizer. A renderer that could not be asked keeps the default.
Compositing chooseCompositing(GpuOverride override, const GpuFacts& facts);

}  // namespace agrolik
