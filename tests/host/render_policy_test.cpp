// The webview's compositing choice: the override, the renderer names, Mesa's switch.
#include <gtest/gtest.h>

#include "shell/gtk/render_policy.h"

namespace agrolik {
namespace {

// Surrounding whitespace and letter case are ignored (" TAK ", "OFF", "no\n"), and Polish tak/nie
// count like yes/no.
TEST(RenderPolicy, OverrideValues) {
  const struct {
    const char* value;
    GpuOverride expected;
  } cases[] = {
      {nullptr, GpuOverride::Automatic}, {"", GpuOverride::Automatic},   {"auto", GpuOverride::Automatic},
      {"2", GpuOverride::Automatic},     {"1", GpuOverride::Use},         {" TAK ", GpuOverride::Use},
      {"yes", GpuOverride::Use},         {"on", GpuOverride::Use},        {"True", GpuOverride::Use},
      {"0", GpuOverride::Avoid},         {"nie", GpuOverride::Avoid},     {"OFF", GpuOverride::Avoid},
      {"false", GpuOverride::Avoid},     {"no\n", GpuOverride::Avoid},
  };
  // Null, empty, "auto" and unrecognised values such as "2" all give Automatic, so only a clear
  // yes or no changes the choice.
  for (const auto& c : cases) EXPECT_EQ(gpuOverrideFrom(c.value), c.expected) << (c.value ? c.value : "(unset)");
}

// A software renderer is found anywhere in the name and in any case: "LLVMPIPE" counts, and so
// does zink running over llvmpipe.
TEST(RenderPolicy, SoftwareRenderers) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                               "Mesa swrast", "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))",
                               "Google SwiftShader", "LLVMPIPE"})
    EXPECT_TRUE(isSoftwareRenderer(software)) << software;
  // "Mesa" on its own is no sign of software rendering, nor are wrappers such as virgl or D3D12
  // over real hardware. An empty name is not software either.
  for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                          "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "virgl (NVIDIA GeForce RTX 3070)", "D3D12 (Intel(R) Iris(R) Xe Graphics)",
                          "Apple M1", ""})
    EXPECT_FALSE(isSoftwareRenderer(gpu)) << gpu;
}

TEST(RenderPolicy, MesaSwitchAsMesaReadsIt) {
  // Only these spellings switch Mesa to software; "2" and "maybe" do not, and an unset variable
  // (nullptr) reads as off.
  for (const char* on : {"1", "true", "TRUE", "y", "yes"}) EXPECT_TRUE(mesaForcedSoftware(on)) << on;
  for (const char* off : {"0", "false", "no", "", "2", "maybe"}) EXPECT_FALSE(mesaForcedSoftware(off)) << off;
  EXPECT_FALSE(mesaForcedSoftware(nullptr));
}

TEST(RenderPolicy, Choice) {
  // Under Automatic, the cases show that a set first flag gives Never and a cleared second flag
  // gives Never. The optional renderer name gives Never only when it names a software renderer.
  const GpuFacts gpu{false, true, std::string("Mesa Intel(R) UHD Graphics 620")};
  const GpuFacts llvmpipe{false, true, std::string("llvmpipe (LLVM 15.0.6, 256 bits)")};
  const GpuFacts unknown{false, true, std::nullopt};
  const GpuFacts noDevice{false, false, std::nullopt};
  const GpuFacts forced{true, true, std::nullopt};
  const struct {
    GpuOverride override;
    GpuFacts facts;
    Compositing expected;
  } cases[] = {
      {GpuOverride::Automatic, gpu, Compositing::EngineDefault},
      {GpuOverride::Automatic, llvmpipe, Compositing::Never},
      // A driver that could not be asked is no reason to give up the GPU.
      {GpuOverride::Automatic, unknown, Compositing::EngineDefault},
      {GpuOverride::Automatic, noDevice, Compositing::Never},
      {GpuOverride::Automatic, forced, Compositing::Never},
      {GpuOverride::Use, llvmpipe, Compositing::EngineDefault},
      {GpuOverride::Use, noDevice, Compositing::EngineDefault},
      {GpuOverride::Avoid, gpu, Compositing::Never},
  };
  // Use beats every fact, even llvmpipe or no device, and gives EngineDefault. Avoid gives Never
  // even on a real GPU.
  for (const auto& c : cases) EXPECT_EQ(chooseCompositing(c.override, c.facts), c.expected);
}

}  // namespace
}  // namespace agrolik
