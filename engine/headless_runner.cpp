/*
 * Loads a first scene, then steps the runtime until a quit request or the frame limit, and turns
 * the outcome into an exit code; a failed boot skips the frames.
 */
#include "engine/headless_runner.h"

#include <algorithm>
#include <chrono>
#include <thread>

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
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(std::max(options.paceSeconds, 0.0)));
  Clock::time_point due = Clock::now();
  for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (runtime.quitRequested()) break;
    if (period.count() > 0) {
      std::this_thread::sleep_until(due);
      // After a late frame `due` restarts from now, so lost time is not made up: with a 10 ms
      // period, due at 20 and woken at 27 gives 37, not 30.
      due = std::max(due, Clock::now()) + period;
    }
    if (options.frameSeconds)
      runtime.Frame(options.frameSeconds(runtime.frameCount() + 1));
    else
      runtime.Frame();
  }
  runtime.Shutdown();
  return runtime.fatalError().empty() ? 0 : 1;
}

}  // namespace velmora::engine
