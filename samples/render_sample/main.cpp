// velmora_render_sample: the renderer's and the UI's test bench. Opens the sample scene in a
// window, or with --screenshot FILE renders it offscreen (no display needed) to a PNG.
//   velmora_render_sample [--screenshot FILE] [--frames N] [--size WxH] [--console]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/packages/links/package_links.h"
#include "engine/render/render_system.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_host.h"
#include "platform/registry/type_registry.h"
#include "samples/sample_scene.h"

using namespace velmora;

// Parses the options, builds the scene into one runtime and hands that runtime to either the
// screenshot or the window runner, whose result becomes the exit code. Bad usage returns 2 before
// any engine object exists.
int main(int argc, char** argv) {
  std::string screenshot;
  long frames = 45;
  int width = 540, height = 960;
  bool console = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options that take a value also require a following argument, so a trailing "--screenshot"
    // falls through to the usage message instead of reading past the end of argv.
    if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--console") {
      console = true;
    } else if (a == "--size" && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
      // The size was parsed by peeking at argv[i + 1], so the index moves on only after both
      // numbers matched: "800x600" gives 800 and 600, while "800" matches one number and ends in
      // the usage message.
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: velmora_render_sample [--screenshot FILE] [--frames N] [--size WxH] "
                   "[--console]\n");
      return 2;
    }
  }
  // Declared before the runtime, which is given its address, so it is destroyed after the runtime.
  platform::TypeRegistry registry;
  engine::RegisterSampleTypes(registry);
  engine::RuntimeOptions options;
  options.registry = &registry;
  options.clock = screenshot.empty() ? engine::ClockMode::Real : engine::ClockMode::Fixed;
  engine::Runtime runtime(options);
  engine::BuildSampleScene(runtime);
  engine::UiSystem::Of(runtime).console().SetVisible(console);
  // Both runners receive only the address, so this object has to stay alive until they return.
  engine::PackageLinks links;
  if (!screenshot.empty()) {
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
