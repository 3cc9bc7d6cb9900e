/*
 * Runs the game in a window or to a screenshot by handing the engine a chain of presentation links
 * and passing its exit code back. With the inspector built in, its links wrap the given ones, and
 * a missed object is reported after the run. Without it, a request to inspect ends the call with 2
 * before the engine starts.
 */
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

// The arguments go unused and the result is always 2, as there is no further program to hand the
// run to.
int LaunchWindowHost(char**) {
  std::fputs("spinslice: this program is the window host\n", stderr);
  return 2;
}

namespace {

// A run asked to inspect an object that never came has not done what it was asked: it says so and
// fails (status 2, as for a wrong command line), unless it failed already.
#ifdef VELMORA_HAS_INSPECTOR
int Inspected(int code, const InspectorLinks& inspector) {
  const std::string missed = inspector.MissedObject();
  if (missed.empty()) return code;
  std::fprintf(stderr, "spinslice: %s\n", missed.c_str());
  // A run that ended with 0 becomes 2, while one that ended with 1 stays 1, so the first failure
  // is kept.
  return code == 0 ? 2 : code;
}
#else
// Nothing to open it in: said before the run rather than ignored.
bool NoInspector(const CommandLine& options) {
  // True tells the caller to give up; an empty name means nothing was to be inspected.
  if (options.inspect.empty()) return false;
  std::fputs("spinslice: --inspect: this build has no inspector (VELMORA_INSPECTOR is off)\n",
             stderr);
  return true;
}
#endif

}  // namespace

int RunWindowed(engine::Runtime& runtime, const CommandLine& options_, const std::string& notice) {
  engine::PackageLinks packages;
#ifdef VELMORA_HAS_INSPECTOR
  // Declared after the packages it is built on, so it is destroyed before them.
  InspectorLinks links(packages, options_.inspect);
#else
  engine::PresentationLinks& links = packages;
  if (NoInspector(options_)) return 2;
#endif
  engine::WindowOptions options{.links = &links, .frames = options_.frames};
  // Without a given size the defaults of WindowOptions stand.
  if (options_.screen) {
    options.width = options_.screen->width;
    options.height = options_.screen->height;
  }
  // The notice is appended, so the usual title stays readable in front of it.
  if (!notice.empty()) options.title += " - " + notice;
  const int code = engine::RunWindow(runtime, options);
  // This only adds a hint on stderr; the code itself is returned as it came.
  if (code == 2)
    std::fputs("spinslice: no window could be opened (the line above says why); --headless runs "
               "the game without one\n", stderr);
#ifdef VELMORA_HAS_INSPECTOR
  return Inspected(code, links);
#else
  return code;
#endif
}

int RunScreenshot(engine::Runtime& runtime, const CommandLine& options, long frames,
                  engine::PresentationLinks& links) {
#ifdef VELMORA_HAS_INSPECTOR
  InspectorLinks inspector(links, options.inspect);
  // A pointer lets the single engine call below serve both builds.
  engine::PresentationLinks* wired = &inspector;
#else
  engine::PresentationLinks* wired = &links;
  // Checked before rendering, so a refused run writes no screenshot.
  if (NoInspector(options)) return 2;
#endif
  // A missing size falls back to the defaults of ScreenSize here, not to those of the engine's
  // options.
  const CommandLine::ScreenSize screen = options.screen.value_or(CommandLine::ScreenSize{});
  const int code = engine::RunScreenshot(runtime, engine::ScreenshotOptions{.path = options.screenshot,
                                                                            .frames = frames,
                                                                            .width = screen.width,
                                                                            .height = screen.height,
                                                                            .links = wired});
#ifdef VELMORA_HAS_INSPECTOR
  return Inspected(code, inspector);
#else
  return code;
#endif
}

}  // namespace velmora::app
