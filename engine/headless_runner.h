#pragma once
// The headless runner: boots the scene with build index 0, runs frames without a window, then
// takes the same pause and quit path a window close takes (Runtime::Shutdown).
//
// A window host (written later) does the same with real clocks: construct the Runtime with
// ClockMode::Real, BootFirstScene, call Frame() per displayed frame while forwarding focus and
// pause events (SendFocus/SendPause), stop when quitRequested() or the window closes, Shutdown().

#include <cstdint>
#include <functional>
#include <string>

#include "platform/errors/result.h"

namespace velmora::engine {

class Runtime;

struct HeadlessOptions {
  /// Frames to run; negative: until the program asks to quit.
  long frames = -1;
  /// Build index of the first scene.
  int firstScene = 0;
  /// Real seconds of frame N (1-based); empty: the runtime's own clock. A replay drives its
  /// frames with the deltas it recorded.
  std::function<double(std::uint64_t frame)> frameSeconds = {};
  /// Real seconds a frame lasts at least: the runner sleeps until the next frame is due (a run
  /// on real clocks has no display's vsync to wait on, and would spin through frames of a
  /// fraction of a millisecond). A frame that ran late starts the next period at once, without
  /// hurrying the ones after it. 0: frames follow one another at once (fixed clocks).
  double paceSeconds = 0;
};

/// Loads the first scene now. Fails with the runtime's fatal error when it already has one (bad
/// settings), otherwise with the scene's error line (logged).
platform::Result<void> BootFirstScene(Runtime& runtime, int buildIndex = 0);

/// Boots, runs the frames, shuts down. Returns the process exit code: 0 on a clean run, 1 when a
/// content error stopped it (its one line logged as an error).
[[nodiscard]] int RunHeadless(Runtime& runtime, const HeadlessOptions& options);

}  // namespace velmora::engine
