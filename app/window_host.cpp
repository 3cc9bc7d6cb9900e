#include "app/window_host.h"

#include "engine/window/window_host.h"

namespace velmora::app {

bool HasWindowHost() {
  return true;
}

int RunWindowed(engine::Runtime& runtime, const CommandLine&) {
  return engine::RunWindow(runtime, engine::WindowOptions{});
}

}  // namespace velmora::app
