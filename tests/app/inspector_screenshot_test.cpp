// The inspector open on a level, as spinslice-window draws it offscreen.

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

int RunCommand(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int raw = pclose(pipe);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The spread of the pixels' brightness over a rectangle: 0 for a flat colour.
double Spread(const velmora::engine::Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0, squares = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
      const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum += l;
      squares += l * l;
      ++n;
    }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

double MeanDifference(const velmora::engine::Image& a, const velmora::engine::Image& b) {
  double total = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) total += std::abs(a.rgba[i] - b.rgba[i]);
  return total / static_cast<double>(a.rgba.size());
}

TEST(InspectorScreenshot, OpenOnALevelItCoversTheSceneWithItsPanels) {
  const fs::path dir = fs::path(testing::TempDir()) / "inspector_screenshot";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto shoot = [&](const std::string& name, const std::string& extra, std::string& out) {
    const fs::path data = dir / (name + "-data");
    const fs::path png = dir / (name + ".png");
    // Mesa's offscreen driver leaves a few allocations at exit that a sanitizer build would
    // report as the program's (they show with no inspector at all); the inspector's own code is
    // checked for leaks by its in-process tests.
    const int code = RunCommand("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                                    std::string(VELMORA_BINARY_DIR) +
                             "/app/spinslice-window --autoplay --stop-at start --data-dir '" +
                             data.string() + "' --screenshot '" + png.string() + "' " + extra +
                             " 2>&1",
                         out);
    return std::make_pair(code, velmora::engine::Image::ReadPng(png.string()));
  };
  std::string out;
  auto [plainCode, plain] = shoot("plain", "", out);
  if (plainCode == 2) GTEST_SKIP() << "no offscreen GL: " << out;
  auto [code, shot] = shoot("inspector", "--inspect Player", out);
  ASSERT_EQ(code, 0) << out;
  ASSERT_FALSE(shot.Empty()) << out;
  ASSERT_EQ(shot.width, plain.width);
  ASSERT_EQ(shot.height, plain.height);
  // Text, trees and graphs over the level: far from a flat picture, and not the level alone.
  EXPECT_GT(Spread(shot, 0, 0, shot.width, shot.height), 20.0);
  EXPECT_GT(Spread(shot, shot.width / 10, shot.height / 20, shot.width * 9 / 10, shot.height / 3),
            15.0)
      << "the hierarchy's part of the window";
  EXPECT_GT(MeanDifference(shot, plain), 10.0);
  fs::remove_all(dir);
}

// Used to end with status 0, having inspected nothing.
TEST(InspectorScreenshot, AnObjectThatNeverComesOrNoInspectorToOpenIsAFailedRun) {
  const fs::path dir = fs::path(testing::TempDir()) / "inspector_missing";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string out;
  const std::string program = std::string(VELMORA_BINARY_DIR) + "/app/spinslice";
  const int headless = RunCommand(program + " --headless --frames 3 --inspect Player --data-dir '" +
                                      (dir / "headless").string() + "' 2>&1",
                                  out);
  EXPECT_EQ(headless, 2) << out;
  EXPECT_NE(out.find("a headless run has none"), std::string::npos) << out;
  out.clear();
  const int shot = RunCommand("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + program +
                                  "-window --autoplay --stop-at start --data-dir '" +
                                  (dir / "data").string() + "' --screenshot '" +
                                  (dir / "shot.png").string() + "' --inspect NoSuchObject 2>&1",
                              out);
  if (!fs::exists(dir / "shot.png")) GTEST_SKIP() << "no offscreen GL: " << out;
  EXPECT_EQ(shot, 2) << out;
  EXPECT_NE(out.find("spinslice: --inspect: no object named 'NoSuchObject' in this run"),
            std::string::npos)
      << out;
  fs::remove_all(dir);
}

}  // namespace
