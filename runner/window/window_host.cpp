/*
 * Runs a game in a desktop window or renders it to a screenshot file, turning the command line
 * into the engine's options and the engine's result into an exit code. Both runs wire the
 * presentation links, call the engine and pass its code back. With VELMORA_HAS_INSPECTOR, an
 * InspectorLinks is built over those links and Inspected has the last word on the code; without
 * it, a run that asks for --inspect stops with 2 before the engine starts.
 */
#include "runner/window_host.h"

#include <cstdio>

#include "engine/packages/links/package_links.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_host.h"
#include "runner/game.h"
#ifdef VELMORA_HAS_INSPECTOR
#include "runner/inspector/inspector_links.h"
#endif

namespace velmora::runner {

namespace {

// A run asked to inspect an object that never came has not done what it was asked: it says so and
// fails (status 2, as for a wrong command line), unless it failed already.
#ifdef VELMORA_HAS_INSPECTOR
int Inspected(const Game& game, int code, const InspectorLinks& inspector) {
  const std::string missed = inspector.MissedObject();
  if (missed.empty()) return code;
  std::fprintf(stderr, "%s: %s\n", game.name.c_str(), missed.c_str());
  return code == 0 ? 2 : code;
}
#else
// Nothing to open it in: said before the run rather than ignored.
bool NoInspector(const Game& game, const CommandLine& options) {
  if (options.inspect.empty()) return false;
  std::fprintf(stderr, "%s: --inspect: this build has no inspector (VELMORA_INSPECTOR is off)\n",
               game.name.c_str());
  return true;
}
#endif

// The desktop's host: a window, or a screenshot offscreen (SDL's offscreen driver with Mesa).
class DesktopWindowHost final : public IWindowHost {
 public:
  bool present() const override { return true; }
  // There is no other program to hand over to, since present() is already true, so a call ends
  // with 2 like a hand-over that failed.
  int Launch(const Game& game, char**) override {
    std::fprintf(stderr, "%s: this program is the window host\n", game.name.c_str());
    return 2;
  }
  int RunWindowed(const Game& game, engine::Runtime& runtime, const CommandLine& options,
                  const std::string& notice) override;
  int RunScreenshot(const Game& game, engine::Runtime& runtime, const CommandLine& options,
                    long frames, engine::PresentationLinks& links) override;
};

}  // namespace

IWindowHost& ThisProgramsWindowHost() {
  static DesktopWindowHost host;
  return host;
}

int DesktopWindowHost::RunWindowed(const Game& game, engine::Runtime& runtime,
                                   const CommandLine& options_, const std::string& notice) {
  engine::PackageLinks packages;
#ifdef VELMORA_HAS_INSPECTOR
  InspectorLinks links(packages, options_.inspect);
#else
  engine::PresentationLinks& links = packages;
  if (NoInspector(game, options_)) return 2;
#endif
  // links is a local that the engine reaches through this pointer, so it has to stay in scope
  // until RunWindow has returned. options_ is the command line, options what the engine gets.
  engine::WindowOptions options{.links = &links, .frames = options_.frames};
  if (!game.title.empty()) options.title = game.title;
  // Without a screen size on the command line, the width and height WindowOptions starts with stay
  // in force.
  if (options_.screen) {
    options.width = options_.screen->width;
    options.height = options_.screen->height;
  }
  // Appended after the title is chosen: "Demo" with the notice "read only" becomes "Demo - read
  // only".
  if (!notice.empty()) options.title += " - " + notice;
  const int code = engine::RunWindow(runtime, options);
  // Tests the engine's own code, before Inspected can turn a 0 into 2 for a missed object; tested
  // after that, a window that did open would be reported as one that could not.
  if (code == 2)
    std::fprintf(stderr, "%s: no window could be opened (the line above says why); --headless "
                         "runs the game without one\n", game.name.c_str());
#ifdef VELMORA_HAS_INSPECTOR
  return Inspected(game, code, links);
#else
  return code;
#endif
}

int DesktopWindowHost::RunScreenshot(const Game& game, engine::Runtime& runtime,
                                     const CommandLine& options, long frames,
                                     engine::PresentationLinks& links) {
#ifdef VELMORA_HAS_INSPECTOR
  InspectorLinks inspector(links, options.inspect);
  engine::PresentationLinks* wired = &inspector;
#else
  engine::PresentationLinks* wired = &links;
  if (NoInspector(game, options)) return 2;
#endif
  // With no size given, ScreenSize's own defaults are passed on, whereas RunWindowed leaves the
  // size to WindowOptions.
  const CommandLine::ScreenSize screen = options.screen.value_or(CommandLine::ScreenSize{});
  const int code = engine::RunScreenshot(runtime, engine::ScreenshotOptions{.path = options.screenshot,
                                                                            .frames = frames,
                                                                            .width = screen.width,
                                                                            .height = screen.height,
                                                                            .links = wired});
#ifdef VELMORA_HAS_INSPECTOR
  return Inspected(game, code, inspector);
#else
  return code;
#endif
}

}  // namespace velmora::runner
