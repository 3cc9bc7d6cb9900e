#pragma once
// The screenshot run: the same frame loop as a headless run, with no window and no display
// needed (SDL's offscreen video driver with Mesa, chosen automatically when there is no display),
// then the final frame rendered offscreen and written as a PNG. Only that frame is drawn, so the
// frames before it cost no rendering.

#include <filesystem>

namespace velmora::engine {

class PresentationLinks;
class Runtime;

struct ScreenshotOptions {
  std::filesystem::path path;  // the PNG to write
  long frames = -1;            // frames to run first; negative: until the game quits
  int width = 540;             // pixels
  int height = 960;
  // Boot the scene of this build index first; negative: the caller built the scene already.
  int firstScene = 0;
  // The program's wiring to the packages (presentation.h); null: none. Not owned.
  PresentationLinks* links = nullptr;
};

// Runs, renders, writes, shuts down. The exit code: 0 when the picture was written, 1 when a scene
// failed to load or the picture could not be written, 2 when no offscreen context could be made.
[[nodiscard]] int RunScreenshot(Runtime& runtime, const ScreenshotOptions& options);

}  // namespace velmora::engine
