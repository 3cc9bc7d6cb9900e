#include "app/window_host.h"

#include <cstdio>

namespace velmora::app {

// The window host replaces this file: it creates the window, renders through the render system
// and calls BootFirstScene, Frame, SendFocus/SendPause and Shutdown on the runtime.
bool HasWindowHost() {
  return false;
}

int RunWindowed(engine::Runtime&, const CommandLine&) {
  std::fprintf(stderr, "spinslice: this build has no window; run with --headless\n");
  return 2;
}

}  // namespace velmora::app
