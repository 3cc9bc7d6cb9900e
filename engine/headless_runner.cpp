/*
 * Boots a scene, steps frames until the limit or a quit request, shuts down on either path and
 * turns the outcome into an exit code.
 */
#include "engine/headless_runner.h"

#include "engine/runtime.h"

namespace velmora::engine {

platform::Result<void> BootFirstScene(Runtime& runtime, int buildIndex) {
  if (!runtime.fatalError().empty()) return platform::Fail(runtime.fatalError());
  return runtime.LoadSceneNow(buildIndex);
}

int RunHeadless(Runtime& runtime, const HeadlessOptions& options) {
  if (!BootFirstScene(runtime, options.firstScene)) {
    runtime.Shutdown();
    return 1;
  }
  for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (runtime.quitRequested()) break;
    if (options.frameSeconds)
      runtime.Frame(options.frameSeconds(runtime.frameCount() + 1));
    else
      runtime.Frame();
  }
  runtime.Shutdown();
  // Read after Shutdown, so a fatal error recorded during it also gives 1.
  return runtime.fatalError().empty() ? 0 : 1;
}

}  // namespace velmora::engine
