#pragma once
// The windowed run: a resizable SDL2 window (portrait by default) with an OpenGL 3.3 core context
// and vsync, driving the runtime's frame loop with real clocks.
//  - Focus gained or lost: the application focus callbacks (and every finger is lifted on loss).
//  - Minimised: the application pause callback (paused), and no frames run until the window is
//    restored (pause callback with false).
//  - Close: the runtime's quit path (Runtime::Shutdown: pause, quit, every object destroyed).
//  - Resize: the Screen follows the drawable size; the UI rescales.
//  - F1 or the backquote key: the debug console.
// Input devices (engine/input) feed the touch layer and raise the direction keys; the default
// sound device (engine/audio) opens when there is one, and `links` connect it and the presentation
// to the packages.

#include <string>

namespace velmora::engine {

class PresentationLinks;
class Runtime;

struct WindowOptions {
  std::string title = "Spinslice";
  int width = 540;  // window units
  int height = 960;
  // Boot the scene of this build index first (BootFirstScene); negative: the caller built the
  // scene already.
  int firstScene = 0;
  // The program's wiring to the packages (presentation.h); null: none. Not owned.
  PresentationLinks* links = nullptr;
  // Frames to run (a minimised window runs none); negative: until the window closes or the game
  // quits.
  long frames = -1;
};

// Runs until the window closes, the game quits or `frames` frames ran. The exit code: 0 for a
// clean run, 1 when a scene failed to load, 2 when no window could be opened (also where there is
// no display and SDL_VIDEODRIVER does not ask for an unseen one).
[[nodiscard]] int RunWindow(Runtime& runtime, const WindowOptions& options);

}  // namespace velmora::engine
