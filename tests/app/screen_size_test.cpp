// --screen WxH: the logical screen a headless or screenshot run lays out for. A bad size is
// refused, a screenshot comes out at the size asked, and a recording keeps its size, so that its
// touches (screen pixels) land where they landed when it was recorded.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/replay/replay_file.h"
#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;

using velmora::engine::testing::Shell;
using velmora::engine::testing::ShellRun;

const std::string kApp = std::string(VELMORA_BINARY_DIR) + "/app/spinslice";

fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::path(testing::TempDir()) / "screen_size" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(ScreenSize, ABadSizeIsRefusedWithTheUsage) {
  for (const char* size : {"540", "540x", "x960", "540x960x2", "199x960", "540x4097", "-540x960",
                           "540 x960", "0x0"}) {
    const ShellRun run = Shell(kApp + " --headless --frames 1 --screen '" + size + "' 2>&1");
    EXPECT_EQ(run.status, 2) << size << "\n" << run.out;
    EXPECT_NE(run.out.find("--screen needs WIDTHxHEIGHT"), std::string::npos) << run.out;
  }
  const ShellRun clash = Shell(kApp + " --headless --replay f --screen 390x844 2>&1");
  EXPECT_EQ(clash.status, 2) << clash.out;
  EXPECT_NE(Shell(kApp + " --help").out.find("--screen WxH"), std::string::npos);
}

// The width and height a PNG file's header gives, or zeros.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& png) {
  std::ifstream in(png, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
  auto big = [&](int at) {
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  return {big(16), big(20)};
}

TEST(ScreenSize, AScreenshotIsTakenAtTheSizeAsked) {
  const fs::path dir = Fresh("shot");
  const fs::path png = dir / "shot.png";
  // As in the window handover test: Mesa's driver kept loaded for the sanitizer builds.
  const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  const std::string preload =
      fs::exists(driver) ? "LD_PRELOAD=" + driver +
                               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                               "verify_asan_link_order=0\" "
                         : "";
  const ShellRun run = Shell(preload + "SDL_VIDEODRIVER=offscreen " + kApp + " --screen 390x844 " +
                             "--screenshot '" + png.string() + "' --frames 2 --data-dir '" +
                             dir.string() + "' 2>&1");
  if (run.status == 2) GTEST_SKIP() << "no offscreen GL: " << run.out;
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(PngSize(png), std::make_pair(390u, 844u));
}

TEST(ScreenSize, ARecordingPlaysBackOnTheScreenItWasRecordedOn) {
  const fs::path file = Fresh("record_file") / "run.jsonl";
  const ShellRun recorded = Shell(kApp + " --headless --autoplay --levels 1 --level 2 --seed 5 " +
                                  "--screen 390x844 --data-dir '" + Fresh("record").string() +
                                  "' --record '" + file.string() + "' 2>&1");
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const velmora::platform::Result<velmora::engine::ReplayRecord> record =
      velmora::engine::LoadReplay(file);
  ASSERT_TRUE(record) << record.error();
  EXPECT_EQ(record.value().settings.at("screen"), "390x844");
  // Played on the default screen, the bot's taps on the consent box and PLAY would miss.
  const ShellRun replayed = Shell(kApp + " --headless --data-dir '" + Fresh("replay").string() +
                                  "' --replay '" + file.string() + "' 2>&1");
  EXPECT_EQ(replayed.status, 0) << replayed.out;
  EXPECT_NE(replayed.out.find("replay: the same in all"), std::string::npos) << replayed.out;
}

}  // namespace
