// The built game under the monkey (--monkey): random human-like input on every level finds no
// softlock in a short run, with every level played and its figures printed; and the monkey does
// report one, with exit code 1, in content where a level cannot be won.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own: builds of other checkouts may run the same test at the same time.
fs::path TempDir(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

velmora::engine::testing::ShellRun Monkey(const fs::path& dataDir, const std::string& extra) {
  return velmora::engine::testing::Shell(std::string(VELMORA_BINARY_DIR) +
                                         "/app/spinslice --headless --monkey 1 --seed 3 "
                                         "--data-dir '" +
                                         dataDir.string() + "' " + extra + " 2>/dev/null");
}

int LevelCount(const fs::path& content) {
  std::ifstream build(content / "build.json");
  return static_cast<int>(nlohmann::json::parse(build).at("scenes").size()) - 1;
}

TEST(MonkeyRun, ShortRandomPlayOfEveryLevelFindsNoSoftlock) {
  const fs::path dir = TempDir("velmora-monkey");
  const auto run = Monkey(dir, "--monkey-seconds 6");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("softlock:"), std::string::npos) << run.out;
  const std::regex line(R"(^monkey level (\d+): 1 runs, [0-9.]+ s, \d+ throws, \d+ catches, )"
                        R"(\d+ won, \d+ lost, 0 softlocks$)");
  std::set<int> levels;
  std::istringstream lines(run.out);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) levels.insert(std::stoi(m[1]));
  }
  EXPECT_EQ(static_cast<int>(levels.size()), LevelCount(fs::path(VELMORA_SOURCE_DIR) / "content"))
      << run.out;
  EXPECT_NE(run.out.find("monkey: 1 runs of each of "), std::string::npos) << run.out;
  fs::remove_all(dir);
}

// The first level with one target moved beyond its back wall: the level can never be won, and
// the monkey says so for that level and fails the run.
TEST(MonkeyRun, ALevelThatCannotBeWonIsReportedAndFailsTheRun) {
  const fs::path dir = TempDir("velmora-monkey");
  const fs::path content = dir / "content";
  fs::copy(fs::path(VELMORA_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  const fs::path level = content / "scenes" / "level_1.json";
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(level));
  bool moved = false;
  for (auto& object : scene["objects"])
    if (object.value("name", "") == "Target A") {
      object["transform"]["position"] = {0, 0.5, 14};
      moved = true;
    }
  ASSERT_TRUE(moved);
  std::ofstream(level) << scene.dump(2);

  const auto run = Monkey(dir / "data", "--monkey-seconds 4 --content '" + content.string() + "'");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(std::regex_search(
      run.out,
      std::regex(R"(softlock: level 1 run 1 at [0-9.]+ s: target 'Target A' left the arena)")))
      << run.out;
  EXPECT_NE(run.out.find("monkey level 1: 1 runs, "), std::string::npos) << run.out;
  fs::remove_all(dir);
}

}  // namespace
