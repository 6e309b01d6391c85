/*
 * Turns environment values and gathered GPU facts into a compositing choice. gpuOverrideFrom and
 * mesaForcedSoftware compare values in lower case. isSoftwareRenderer searches a lowered renderer
 * name for known software rasterizer names. chooseCompositing takes an explicit override first and
 * only then looks at the facts.
 */
#include "shell/gtk/render_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace agrolik {
namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps std::tolower away from negative char values, which are
  // undefined for it.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

GpuOverride gpuOverrideFrom(const char* value) {
  if (!value) return GpuOverride::Automatic;
  // Trimmed and lowered first, so " Yes " becomes "yes" and gives Use.
  const std::string v = lowered(trimmed(value));
  for (std::string_view yes : {"1", "tak", "yes", "on", "true"})
    if (v == yes) return GpuOverride::Use;
  for (std::string_view no : {"0", "nie", "no", "off", "false"})
    if (v == no) return GpuOverride::Avoid;
  return GpuOverride::Automatic;
}

bool isSoftwareRenderer(std::string_view renderer) {
  // Mesa: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer"
  // (swrast), also behind zink ("zink Vulkan 1.3(llvmpipe ...)"); Google's
  // SwiftShader; lavapipe is llvmpipe's Vulkan face.
  const std::string r = lowered(renderer);
  constexpr std::array kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "lavapipe"};
  // A substring match, so "zink Vulkan 1.3(llvmpipe ...)" counts as software.
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&](const char* s) { return r.find(s) != std::string::npos; });
}

bool mesaForcedSoftware(const char* value) {
  // As Mesa's EGL reads it (env_var_as_boolean): these four mean yes, anything else no.
  if (!value) return false;
  // Unlike gpuOverrideFrom, nothing is trimmed here, so " 1" reads as no.
  const std::string v = lowered(value);
  return v == "1" || v == "true" || v == "y" || v == "yes";
}

Compositing chooseCompositing(GpuOverride override, const GpuFacts& facts) {
  if (override == GpuOverride::Use) return Compositing::EngineDefault;
  if (override == GpuOverride::Avoid) return Compositing::Never;
  if (facts.forcedSoftware || !facts.gpuDevice) return Compositing::Never;
  // A renderer that was never learned (nullopt) keeps the engine default.
  if (facts.renderer && isSoftwareRenderer(*facts.renderer)) return Compositing::Never;
  return Compositing::EngineDefault;
}

}  // namespace agrolik
