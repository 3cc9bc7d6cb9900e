#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "runner/game.h"
#include "runner/window_host.h"

// The headless program's side of the window host: it never opens a window itself, it hands the
// run to NAME-window beside it.

namespace velmora::runner {
namespace {

class WindowLaunch final : public IWindowHost {
 public:
  bool present() const override { return false; }

  int Launch(const Game& game, char** argv) override {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path host =
        (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) /
        (game.name + "-window");
    execv(host.c_str(), argv);
    std::fprintf(stderr, "%s: cannot start the window host %s: %s\n", game.name.c_str(),
                 host.c_str(), std::strerror(errno));
    return 2;
  }

  int RunWindowed(const Game&, engine::Runtime&, const CommandLine&, const std::string&) override {
    return 2;
  }
  int RunScreenshot(const Game&, engine::Runtime&, const CommandLine&, long,
                    engine::PresentationLinks&) override {
    return 2;
  }
};

}  // namespace

IWindowHost& ThisProgramsWindowHost() {
  static WindowLaunch host;
  return host;
}

}  // namespace velmora::runner
