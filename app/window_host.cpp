#include "app/window_host.h"

#include "engine/packages/links/package_links.h"
#include "engine/window/window_host.h"

namespace velmora::app {

bool HasWindowHost() {
  return true;
}

int RunWindowed(engine::Runtime& runtime, const CommandLine&) {
  engine::PackageLinks links;
  return engine::RunWindow(runtime, engine::WindowOptions{.links = &links});
}

}  // namespace velmora::app
