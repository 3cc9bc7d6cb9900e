// The minimal game as a player's machine runs it: the headless program on the shared runner, its
// save block written at the quit and read back by the save tool and by the next run, and a
// recorded run that replays alike.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/testing/shell_run.h"
#include "persistence/serialization_utility.h"

namespace {

namespace fs = std::filesystem;
using velmora::engine::testing::Shell;
using velmora::engine::testing::ShellRun;

const std::string kGame = std::string(VELMORA_BINARY_DIR) + "/samples/minimal_game/minimal-game";
const std::string kSaveTool = std::string(VELMORA_BINARY_DIR) + "/tools/save/velmora-save";
const std::string kCoreAsset =
    std::string(VELMORA_SOURCE_DIR) + "/samples/minimal_game/content/assets/core.json";

fs::path Fresh(const std::string& name) {
  const fs::path dir =
      fs::path(testing::TempDir()) / ("minimal_game_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ShellRun Game(const fs::path& data, const std::string& args) {
  return Shell("timeout 60 " + kGame + " --data-dir '" + data.string() + "' " + args + " 2>&1");
}

// The TurnTally block as the save tool decodes it: its version and the record's XML.
std::pair<int, std::string> TallyBlock(const fs::path& data) {
  const ShellRun decoded = Shell("timeout 60 " + kSaveTool + " --data-dir '" + data.string() +
                                 "' --core-asset '" + kCoreAsset + "' decode 2>/dev/null");
  EXPECT_EQ(decoded.status, 0) << decoded.out;
  const nlohmann::json save = nlohmann::json::parse(decoded.out, nullptr, false);
  if (save.is_discarded() || !save.contains("TurnTally")) {
    ADD_FAILURE() << "no TurnTally block in " << decoded.out;
    return {0, ""};
  }
  const auto bytes =
      velmora::SerializationUtility::FromStringBase64(save["TurnTally"]["data"].get<std::string>());
  EXPECT_TRUE(bytes.has_value());
  return {save["TurnTally"]["version"].get<int>(),
          bytes ? std::string(bytes->begin(), bytes->end()) : ""};
}

TEST(MinimalGame, AHeadlessRunSavesItsBlockAndTheNextRunGoesOnFromIt) {
  const fs::path data = Fresh("save") / "data";
  const ShellRun first = Game(data, "--headless --frames 600");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("turns: 5\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("turns: 10\n"), std::string::npos) << first.out;
  const auto [version, xml] = TallyBlock(data);
  EXPECT_EQ(version, 1);
  EXPECT_NE(xml.find("<turns>10</turns>"), std::string::npos) << xml;

  const ShellRun second = Game(data, "--headless --frames 300");
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("turns: 15\n"), std::string::npos) << second.out;
  EXPECT_NE(TallyBlock(data).second.find("<turns>15</turns>"), std::string::npos);
}

// The runner's modes are every game's: a recording of this game plays back alike, and the same
// command line rules hold (a second game on the same data folder, a bad number).
TEST(MinimalGame, TheRunnersRecordReplayAndChecksServeItToo) {
  const fs::path dir = Fresh("replay");
  const std::string recording = (dir / "run.jsonl").string();
  const ShellRun recorded = Game(dir / "recorded", "--headless --frames 200 --seed 4 --record '" +
                                                       recording + "'");
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const ShellRun replayed = Game(dir / "replayed", "--headless --replay '" + recording + "'");
  EXPECT_EQ(replayed.status, 0) << replayed.out;
  EXPECT_NE(replayed.out.find("replay: the same in all 200 frames"), std::string::npos)
      << replayed.out;

  const ShellRun bad = Game(dir / "bad", "--headless --frames 2OO");
  EXPECT_EQ(bad.status, 2) << bad.out;
  EXPECT_NE(bad.out.find("minimal-game: --frames needs a whole number >= 0, got '2OO'"),
            std::string::npos)
      << bad.out;
  const ShellRun noBot = Game(dir / "bot", "--headless --autoplay");
  EXPECT_EQ(noBot.status, 2) << noBot.out;
  EXPECT_NE(noBot.out.find("--autoplay: this game has no bot"), std::string::npos) << noBot.out;
}

}  // namespace
