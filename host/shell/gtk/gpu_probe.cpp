#include "shell/gtk/gpu_probe.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <glob.h>

#include <cstdlib>
#include <system_error>

namespace agrolik {
namespace {

bool anyPath(const char* pattern) {
  glob_t found{};
  const bool any = glob(pattern, GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

// A device node through which some GPU driver draws: Mesa's and most vendors' DRM
// nodes, NVIDIA's own, and WSL's paravirtual GPU. Without any of them, every GL the
// webview could get is a software rasterizer, and nothing needs to be asked.
bool gpuDeviceExists() {
  return anyPath("/dev/dri/renderD*") || anyPath("/dev/dri/card*") || anyPath("/dev/nvidia[0-9]*") ||
         anyPath("/dev/dxg");
}

// GL_RENDERER of the GL the webview's processes would get: EGL without a window
// (Mesa's surfaceless platform, else the default display), an OpenGL ES context made
// current without a surface. Nothing when any step fails.
std::optional<std::string> askRenderer() {
  EGLDisplay display = EGL_NO_DISPLAY;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (clientExtensions && std::string_view(clientExtensions).find("EGL_MESA_platform_surfaceless") != std::string_view::npos &&
      getPlatformDisplay)
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;

  std::optional<std::string> renderer;
  if (eglBindAPI(EGL_OPENGL_ES_API)) {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context != EGL_NO_CONTEXT) {
      if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (const GLubyte* r = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(r);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, context);
    }
  }
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

}  // namespace

GpuProbe::GpuProbe() : override_(gpuOverrideFrom(std::getenv("AGROLIK_GPU"))) {
  if (override_ != GpuOverride::Automatic) return;
  facts_.forcedSoftware = mesaForcedSoftware(std::getenv("LIBGL_ALWAYS_SOFTWARE"));
  facts_.gpuDevice = gpuDeviceExists();
  if (facts_.forcedSoftware || !facts_.gpuDevice) return;
  try {
    renderer_ = std::async(std::launch::async, askRenderer);
  } catch (const std::system_error&) {
    // No thread to ask on: the renderer stays unknown, and WebKit keeps its default.
  }
}

GpuProbe::~GpuProbe() {
  if (renderer_.valid()) renderer_.wait();
}

Compositing GpuProbe::choice() {
  if (renderer_.valid()) facts_.renderer = renderer_.get();
  return chooseCompositing(override_, facts_);
}

}  // namespace agrolik
