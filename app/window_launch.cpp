/*
 * Gives the headless program its window host functions: LaunchWindowHost replaces the process with
 * the program beside it, and the two run functions just return 2.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/window_host.h"

// The headless program's side of the window host: it never opens a window itself.

namespace velmora::app {

bool HasWindowHost() {
  return false;
}

int LaunchWindowHost(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The link names the real executable even when it was started through PATH; argv[0] serves only
  // if the link can't be read.
  const std::filesystem::path host =
      (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) / "spinslice-window";
  // execv returns only on failure, with errno set.
  execv(host.c_str(), argv);
  std::fprintf(stderr, "spinslice: cannot start the window host %s: %s\n", host.c_str(),
               std::strerror(errno));
  return 2;
}

int RunWindowed(engine::Runtime&, const CommandLine&, const std::string&) {
  return 2;
}

int RunScreenshot(engine::Runtime&, const CommandLine&, long, engine::PresentationLinks&) {
  return 2;
}

}  // namespace velmora::app
