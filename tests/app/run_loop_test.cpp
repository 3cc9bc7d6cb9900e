// How the program's frame loops keep time and end: a headless run on real clocks goes at a
// display's pace, a window ends after --frames, and a window where there is no display is refused
// at once. Each run is bounded by timeout(1), so a loop that never ends fails instead of hanging.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/replay/replay_file.h"
#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;
using velmora::engine::LoadReplay;
using velmora::engine::ReplayRecord;
using velmora::engine::testing::ShellRun;

const std::string kApp = std::string(VELMORA_BINARY_DIR) + "/app/spinslice";

fs::path Fresh(const std::string& name) {
  // Per process: other checkouts on the machine run these tests into the same temporary folder.
  const fs::path dir =
      fs::path(testing::TempDir()) / ("run_loop_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ShellRun Spinslice(const std::string& environment, const fs::path& dir, const std::string& args) {
  return velmora::engine::testing::Shell(environment + " timeout 60 " + kApp + " --data-dir '" +
                                         (dir / "data").string() + "' " + args + " 2>&1");
}

ReplayRecord Load(const fs::path& path) {
  velmora::platform::Result<ReplayRecord> record = LoadReplay(path);
  EXPECT_TRUE(record) << record.error();
  return record ? std::move(record).value() : ReplayRecord{};
}

// The recording keeps every frame's real delta: none shorter than a 60 Hz frame (less a little
// for the clock reads), where the unpaced loop ran frames of a fraction of a millisecond.
TEST(RunLoop, AHeadlessRunOnRealClocksGoesAtADisplaysPace) {
  const fs::path dir = Fresh("real_time");
  const ShellRun run =
      Spinslice("", dir, "--headless --real-time --frames 40 --seed 1 --record '" +
                       (dir / "run.jsonl").string() + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  const ReplayRecord record = Load(dir / "run.jsonl");
  ASSERT_EQ(record.frames, 40u);
  EXPECT_EQ(record.settings.at("clock"), "real");
  for (std::uint64_t frame = 2; frame <= record.frames; ++frame)
    EXPECT_GE(record.Delta(frame), 1.0 / 60.0 - 0.001) << "frame " << frame;
}

TEST(RunLoop, AWindowEndsAfterItsFrames) {
  const fs::path dir = Fresh("window_frames");
  // Mesa's offscreen driver leaves a few allocations at exit that a sanitizer build would report
  // as the program's.
  const ShellRun run = Spinslice("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0",
                           dir, "--frames 30 --seed 1 --record '" + (dir / "run.jsonl").string() + "'");
  if (run.status == 2 && run.out.find("no display") == std::string::npos)
    GTEST_SKIP() << "no offscreen GL: " << run.out;
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Load(dir / "run.jsonl").frames, 30u);
}

// SDL falls back to its offscreen driver where there is no display: a window nobody sees, that
// rendered for as long as nobody stopped it. Asked for a window, the program says so and stops.
TEST(RunLoop, AWindowWhereThereIsNoDisplayIsRefusedAtOnce) {
  const fs::path dir = Fresh("no_display");
  const ShellRun run = Spinslice("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
                           dir, "--seed 1");
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("no display found"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--headless"), std::string::npos) << run.out;
}

}  // namespace
