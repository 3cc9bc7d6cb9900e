#include "app/window_host.h"

#include <cstdio>

#include "engine/packages/links/package_links.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_host.h"

namespace velmora::app {

bool HasWindowHost() {
  return true;
}

int LaunchWindowHost(char**) {
  std::fputs("spinslice: this program is the window host\n", stderr);
  return 2;
}

int RunWindowed(engine::Runtime& runtime, const CommandLine&, const std::string& notice) {
  engine::PackageLinks links;
  engine::WindowOptions options{.links = &links};
  if (!notice.empty()) options.title += " - " + notice;
  return engine::RunWindow(runtime, options);
}

int RunScreenshot(engine::Runtime& runtime, const CommandLine& options, long frames,
                  engine::PresentationLinks& links) {
  return engine::RunScreenshot(
      runtime,
      engine::ScreenshotOptions{.path = options.screenshot, .frames = frames, .links = &links});
}

}  // namespace velmora::app
