// The headless program hands windowed and screenshot runs to spinslice-window, and carries none of
// the window system's libraries itself.

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;

using velmora::engine::testing::Shell;
using velmora::engine::testing::ShellRun;

const std::string kApp = std::string(VELMORA_BINARY_DIR) + "/app/";

TEST(WindowHandover, AScreenshotOfTheHeadlessProgramIsWrittenByTheWindowHost) {
  const fs::path dir = fs::path(testing::TempDir()) / "window_handover";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path png = dir / "shot.png";
  // Mesa's software driver, kept loaded: unloaded at the end, its last allocations would read as
  // leaks in a sanitizer build (the same remedy as the render tests' keep_gl_driver.cpp).
  const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  // A sanitizer runtime insists on coming first among the loaded libraries; the preloaded driver
  // comes before it here, which is harmless, so that check is switched off (no effect elsewhere).
  const std::string preload =
      fs::exists(driver) ? "LD_PRELOAD=" + driver +
                               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                               "verify_asan_link_order=0\" "
                         : "";
  const ShellRun run =
      Shell(preload + "SDL_VIDEODRIVER=offscreen " + kApp + "spinslice --screenshot '" +
            png.string() + "' --frames 2 --data-dir '" + dir.string() + "' 2>&1");
  if (run.status == 2 && run.out.find("cannot start the window host") == std::string::npos)
    GTEST_SKIP() << "no offscreen GL: " << run.out;
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(fs::exists(png)) << run.out;
  fs::remove_all(dir);
}

// The load list is what the dynamic loader reads at start: nothing of SDL, GL or sound on it.
TEST(WindowHandover, TheHeadlessProgramLoadsNoWindowOrSoundLibrary) {
  const ShellRun headless = Shell("readelf -d " + kApp + "spinslice");
  if (headless.status != 0) GTEST_SKIP() << "no readelf";
  ASSERT_NE(headless.out.find("(NEEDED)"), std::string::npos) << headless.out;
  for (const char* library : {"libSDL2", "libGL", "libEGL", "libasound", "libpulse", "libX11"})
    EXPECT_EQ(headless.out.find(library), std::string::npos) << library << "\n" << headless.out;
  const ShellRun window = Shell("readelf -d " + kApp + "spinslice-window");
  EXPECT_NE(window.out.find("libSDL2"), std::string::npos) << "the window host does use SDL";
}

}  // namespace
