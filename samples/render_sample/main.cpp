// velmora_render_sample: the renderer's and the UI's test bench. Opens the sample scene in a
// window, or with --screenshot FILE renders it offscreen (no display needed) to a PNG.
//   velmora_render_sample [--screenshot FILE] [--frames N] [--size WxH] [--console]

#include <cstdio>
#include <string>
#include <tuple>

#include "engine/packages/links/package_links.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_host.h"
#include "platform/args/argument_parser.h"
#include "platform/registry/type_registry.h"
#include "samples/sample_scene.h"

using namespace velmora;

int main(int argc, char** argv) {
  // Stays empty unless --screenshot is given, and the emptiness is what later selects the window,
  // the real clock and RunWindow.
  std::string screenshot;
  long frames = 45;
  int width = 540, height = 960;
  bool console = false;
  constexpr const char* kUsage =
      "usage: velmora_render_sample [--screenshot FILE] [--frames N] [--size WxH] [--console]\n";
  platform::ArgumentParser parser;
  parser.Text("--screenshot", screenshot)
      .Number("--frames", frames, {.min = 1, .max = 100000})
      .Flag("--console", console)
      .Each("--size", [&](const std::string& v) -> platform::Result<void> {
        // Each side must lie in 16..4096. On failure the reader's reason is built into the
        // message, and width and height keep their earlier values because they are assigned
        // together only after the check.
        platform::Result<std::pair<int, int>> size = platform::ReadSize(v, {.min = 16, .max = 4096});
        if (!size) return platform::Fail("--size needs " + size.error() + ", got '" + v + "'");
        std::tie(width, height) = size.value();
        return {};
      });
  const platform::Result<bool> help = parser.Parse(argc, argv);
  // A bad command line prints the reason and the usage to stderr and exits with 2; a request for
  // help is a success, so it goes to stdout with 0.
  if (!help) {
    std::fprintf(stderr, "velmora_render_sample: %s\n%s", help.error().c_str(), kUsage);
    return 2;
  }
  if (help.value()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Declared before the runtime, which gets a pointer to it through the options: locals are
  // destroyed in reverse order, so the registry outlives the runtime.
  platform::TypeRegistry registry;
  engine::RegisterSampleTypes(registry);
  engine::RuntimeOptions options;
  options.registry = &registry;
  // A screenshot run uses the fixed clock, a window the real one.
  options.clock = screenshot.empty() ? engine::ClockMode::Real : engine::ClockMode::Fixed;
  engine::Runtime runtime(options);
  // The sample types must already be in the registry when the scene is built.
  engine::BuildSampleScene(runtime);
  engine::UiSystem::Of(runtime).console().SetVisible(console);
  // Both run functions get its address, so it has to live until they return.
  engine::PackageLinks links;
  if (!screenshot.empty()) {
    // The frame count is used on this path alone; a window run ignores --frames.
    const int code = engine::RunScreenshot(runtime, {.path = screenshot,
                                                     .frames = frames,
                                                     .width = width,
                                                     .height = height,
                                                     .firstScene = -1,
                                                     .links = &links});
    if (code == 0) std::fprintf(stderr, "wrote %s (%dx%d)\n", screenshot.c_str(), width, height);
    return code;
  }
  return engine::RunWindow(runtime, {.title = "Velmora sample",
                                     .width = width,
                                     .height = height,
                                     .firstScene = -1,
                                     .links = &links});
}
