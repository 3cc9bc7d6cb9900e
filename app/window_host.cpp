#include "app/window_host.h"

#include <cstdio>

#include "engine/packages/links/package_links.h"
#ifdef VELMORA_HAS_INSPECTOR
#include "app/inspector/inspector_links.h"
#endif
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

int RunWindowed(engine::Runtime& runtime, const CommandLine& options_, const std::string& notice) {
  engine::PackageLinks packages;
#ifdef VELMORA_HAS_INSPECTOR
  InspectorLinks links(packages, options_.inspect);
#else
  engine::PresentationLinks& links = packages;
#endif
  engine::WindowOptions options{.links = &links, .frames = options_.frames};
  if (options_.screen) {
    options.width = options_.screen->width;
    options.height = options_.screen->height;
  }
  if (!notice.empty()) options.title += " - " + notice;
  const int code = engine::RunWindow(runtime, options);
  if (code == 2)
    std::fputs("spinslice: no window could be opened (the line above says why); --headless runs "
               "the game without one\n", stderr);
  return code;
}

int RunScreenshot(engine::Runtime& runtime, const CommandLine& options, long frames,
                  engine::PresentationLinks& links) {
#ifdef VELMORA_HAS_INSPECTOR
  InspectorLinks inspector(links, options.inspect);
  engine::PresentationLinks* wired = &inspector;
#else
  engine::PresentationLinks* wired = &links;
#endif
  const CommandLine::ScreenSize screen = options.screen.value_or(CommandLine::ScreenSize{});
  return engine::RunScreenshot(runtime, engine::ScreenshotOptions{.path = options.screenshot,
                                                                  .frames = frames,
                                                                  .width = screen.width,
                                                                  .height = screen.height,
                                                                  .links = wired});
}

}  // namespace velmora::app
