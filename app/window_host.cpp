#include "app/window_host.h"

#include "engine/packages/links/package_links.h"
#include "engine/window/window_host.h"

namespace velmora::app {

bool HasWindowHost() {
  return true;
}

int RunWindowed(engine::Runtime& runtime, const CommandLine&, const std::string& notice) {
  engine::PackageLinks links;
  engine::WindowOptions options{.links = &links};
  if (!notice.empty()) options.title += " - " + notice;
  return engine::RunWindow(runtime, options);
}

}  // namespace velmora::app
