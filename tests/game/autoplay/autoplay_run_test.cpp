// The built game played end to end by its bot: every level won on a fresh data directory (the
// consent pop-up asked) and again on the same one (consent kept), with the play record kept.

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/testing/shell_run.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;
  std::string out;
};

std::string Shell(const std::string& command) {
  return velmora::engine::testing::Shell(command + " 2>/dev/null").out;
}

GameRun Play(const fs::path& dataDir, int seed) {
  const std::string command = std::string(VELMORA_BINARY_DIR) + "/app/spinslice --headless " +
                              "--autoplay --seed " + std::to_string(seed) + " --data-dir '" +
                              dataDir.string() + "' 2>/dev/null";
  const velmora::engine::testing::ShellRun run = velmora::engine::testing::Shell(command);
  return {run.status, run.out};
}

// Every level of the build list (all but the loader) reported won once, each win compared with
// the record kept (`kept`: "first clear" on a fresh save, never on a kept one). Lost attempts
// in between are reported and retried.
void ExpectEveryLevelWon(const std::string& out, bool fresh) {
  const std::regex won(
      R"(^level (\d+): won in [0-9.]+ s game time, \d+ cuts, best combo \d+, [123]/3 stars, )"
      R"((first clear|beat best|best kept)$)");
  const std::regex lost(R"(^level (\d+): lost after [0-9.]+ s, retrying$)");
  std::set<int> levels;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("level ", 0) != 0) continue;
    std::smatch m;
    if (std::regex_match(line, m, lost)) {
      EXPECT_EQ(levels.count(std::stoi(m[1])), 0u) << "lost after it was won: " << line;
      continue;
    }
    ASSERT_TRUE(std::regex_match(line, m, won)) << line;
    EXPECT_TRUE(levels.insert(std::stoi(m[1])).second) << "reported twice: " << line;
    EXPECT_EQ(m[2] == "first clear", fresh) << line;
  }
  std::ifstream build(fs::path(VELMORA_SOURCE_DIR) / "content" / "build.json");
  const auto scenes = nlohmann::json::parse(build).at("scenes").size();
  std::set<int> expected;
  for (int i = 1; i < static_cast<int>(scenes); ++i) expected.insert(i);
  EXPECT_EQ(levels, expected) << out;
}

// Without a sound device the game's sounds are still mixed: the run reports what a player would
// have heard, and a whole playthrough of cuts, blasts and combos never clips.
void ExpectHeardWithoutClipping(const std::string& out) {
  const std::regex line(R"(audio: ([0-9.]+) s mixed offline, peak ([0-9.]+), (\d+) samples clipped)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, line)) << out;
  EXPECT_GT(std::stod(m[1]), 30.0) << "the whole run was mixed";
  EXPECT_GT(std::stod(m[2]), 0.1) << "and something was heard";
  EXPECT_LT(std::stod(m[2]), 0.95);
  EXPECT_EQ(m[3], "0");
}

// Two seeds (different random next-level orders and aim spreads): the first run on a fresh data
// directory, the second on the same one.
TEST(AutoplayRun, WinsEveryLevelFreshThenWithTheSameSave) {
  // A folder of its own: builds of other checkouts may run this test at the same time.
  std::string pattern = (fs::temp_directory_path() / "velmora-autoplay-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;

  const GameRun fresh = Play(dir, 3);
  EXPECT_EQ(fresh.status, 0) << fresh.out;
  EXPECT_NE(fresh.out.find("consent: asked\n"), std::string::npos) << fresh.out;
  ExpectEveryLevelWon(fresh.out, true);
  ExpectHeardWithoutClipping(fresh.out);

  // The save inspector shows the progress block with every level won.
  const std::string decoded = Shell(std::string(VELMORA_BINARY_DIR) +
                                  "/tools/save/velmora-save --data-dir '" + dir.string() +
                                  "' decode");
  const auto save = nlohmann::json::parse(decoded);
  ASSERT_TRUE(save.contains("GameProgress")) << decoded;
  EXPECT_EQ(save["GameProgress"]["version"], 3);
  ASSERT_TRUE(save.contains("GameSettings")) << decoded;

  const GameRun again = Play(dir, 17);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("consent: not needed\n"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("consent: asked"), std::string::npos) << again.out;
  ExpectEveryLevelWon(again.out, false);

  // Both runs log to the same file: the play-time record carried over, so no minute twice.
  std::ifstream events(dir / "fb-events.jsonl");
  ASSERT_TRUE(events) << "no fb-events.jsonl";
  std::set<int> minutes;
  for (std::string line; std::getline(events, line);) {
    const auto event = nlohmann::json::parse(line);
    if (event.value("logEvent", "") != "minutesPlayed") continue;
    const int minute = event.at("parameters").at("minutes").get<int>();
    EXPECT_TRUE(minutes.insert(minute).second) << "minute " << minute << " logged twice";
  }
  EXPECT_FALSE(minutes.empty());
  events.close();
  fs::remove_all(dir);
}

// The bot plans in world space and turns a plan into pixels only where it puts a finger down, so
// it wins on every phone-like screen, whatever its size and shape (a tap meant for the open screen
// once fell into the stick's capture area on short screens, and level 7 was lost for good). Its
// stderr carries no trace lines at the default verbosity.
class AutoplayOnScreen : public testing::TestWithParam<const char*> {};

TEST_P(AutoplayOnScreen, WinsEveryLevelAndLogsNoTraceLines) {
  const std::string size = GetParam();
  std::string pattern = (fs::temp_directory_path() / "velmora-autoplay-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path err = dir / "stderr.txt";
  const velmora::engine::testing::ShellRun run = velmora::engine::testing::Shell(
      std::string(VELMORA_BINARY_DIR) + "/app/spinslice --headless --autoplay --seed 1 --screen " +
      size + " --data-dir '" + dir.string() + "' 2>'" + err.string() + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  ExpectEveryLevelWon(run.out, true);
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("Log: "), std::string::npos) << text.str();
  fs::remove_all(dir);
}

// The difficulty report, briefly: one seed. Its table has the form tools read, lists every level
// of the build once under numbered chapters, and the handicapped bot plays worse somewhere.
TEST(DifficultyReport, ListsEveryLevelOnceUnderItsChapterInTheTablesForm) {
  const velmora::engine::testing::ShellRun run = velmora::engine::testing::Shell(
      std::string(VELMORA_BINARY_DIR) + "/app/spinslice --headless --difficulty-report --seeds 1");
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream build(fs::path(VELMORA_SOURCE_DIR) / "content" / "build.json");
  const auto scenes = nlohmann::json::parse(build).at("scenes");
  std::istringstream lines(run.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "difficulty report: " + std::to_string(scenes.size() - 1) +
                      " levels x 1 seeds, one attempt each, screen 540x960");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line.rfind("bot: the autoplay bot; handicapped: ", 0), 0u) << line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line.rfind(" level  scene", 0), 0u) << line;
  const std::regex chapter(R"(^chapter (\d+): \S.*$)");
  const std::string bot = R"( +(\d+)% +([0-9.]+|-) +(\d+|-) +([0-9.]+))";
  const std::regex row("^ +(\\d+)  (\\S+)" + bot + bot + R"( +([0-9.]+|never)$)");
  const std::regex order(R"(^order: (rises|falls at level \d+ \(\S+ s per win after \S+ s per win\))$)");
  std::map<int, std::string> listed;
  int chapters = 0;
  bool ended = false, handicapShows = false;
  while (std::getline(lines, line)) {
    std::smatch m;
    ASSERT_FALSE(ended) << "a line after the verdict: " << line;
    if (std::regex_match(line, m, chapter)) {
      EXPECT_EQ(std::stoi(m[1]), ++chapters) << line;
    } else if (std::regex_match(line, m, row)) {
      EXPECT_GT(chapters, 0) << "a level before any chapter: " << line;
      const int level = std::stoi(m[1]);
      EXPECT_TRUE(listed.emplace(level, m[2]).second) << "listed twice: " << line;
      ASSERT_GT(static_cast<int>(scenes.size()), level) << line;
      EXPECT_EQ("scenes/" + m[2].str() + ".json", scenes[level].get<std::string>()) << line;
      for (int i = 3; i <= 6; ++i) handicapShows |= m[i] != m[i + 4];
    } else {
      EXPECT_TRUE(std::regex_match(line, order)) << line;
      ended = true;
    }
  }
  EXPECT_TRUE(ended) << run.out;
  EXPECT_EQ(listed.size(), scenes.size() - 1) << run.out;
  EXPECT_TRUE(handicapShows) << "the handicapped bot played exactly as the bot\n" << run.out;

  for (const char* wrong : {"--difficulty-report --seeds 0", "--seeds 3",
                            "--difficulty-report --autoplay", "--difficulty-report --level 2"}) {
    const auto refused = velmora::engine::testing::Shell(std::string(VELMORA_BINARY_DIR) +
                                                         "/app/spinslice --headless " + wrong);
    EXPECT_EQ(refused.status, 2) << wrong;
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, AutoplayOnScreen,
                         testing::Values("360x640", "390x844", "412x915", "540x960", "768x1024"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name[name.find('x')] = '_';
                           return "Screen" + name;
                         });

}  // namespace
