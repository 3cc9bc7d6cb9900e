// The level rig's contract: the shipped levels keep it, a small sound level keeps it, and each way
// of breaking it is one line that names the fault.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/types/register_all_types.h"
#include "engine/testing/test_world.h"
#include "tools/content/level_contract.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A copy of the shipped content, so that levels written for a case sit beside the real rig.
class ContentCopy {
 public:
  // The process id in the folder name keeps test processes that run at the same time apart. Two
  // copies alive in one process would share the folder, and the second would wipe the first.
  ContentCopy() {
    root_ = fs::temp_directory_path() / ("velmora_contract_" + std::to_string(::getpid()));
    // An earlier run with the same process id may have left its folder behind. Without overwrite
    // options fs::copy fails on a file that already exists, so the folder has to go first.
    fs::remove_all(root_);
    fs::copy(fs::path(VELMORA_SOURCE_DIR) / "content", root_, fs::copy_options::recursive);
  }
  ~ContentCopy() { fs::remove_all(root_); }
  // Replaces the file if it is there and creates the folders on its path, so a case can add a
  // level or overwrite the one before it.
  void Write(const std::string& path, const std::string& text) const {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::trunc) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// The parts of a sound level, each replaceable by a case.
struct Level {
  // Spliced into the JSON as it stands, so the value carries its own quotes. Unlike the parts
  // below it must not be empty: Text() writes the "extends" key in every case.
  std::string extends = R"("scenes/rig/level_rig.json")";
  std::string title =
      R"("Canvas/Level Title": {"components": {"Text": {"text": "LEVEL 9  TEST"}}})";
  std::string goals =
      R"("Gameloop": {"components": {"LevelGoals": {"parTime": 20, "parThrows": 3}}})";
  // Empty means the rig's own arena, whose floor covers x -6..6 and z -10..10.
  std::string arena;  // further overrides
  std::string player =
      R"({"template": "templates/player.json", "name": "Player", "transform": {"position": [0, 0, -7]}})";
  std::string blade =
      R"({"template": "templates/blade.json", "name": "Blade", "transform": {"position": [0, 0.36, -4]}})";
  std::string targets =
      R"({"template": "templates/target.json", "name": "Target A", "transform": {"position": [0, 0.5, 2]}})";

  // Joins the parts that are not empty with commas, so a case can clear one and still get valid
  // JSON. With title and arena empty, the overrides hold the goals alone and no stray comma. A
  // part may hold several entries if it brings the commas between them.
  std::string Text() const {
    std::string overrides;
    for (const std::string* part : {&title, &goals, &arena})
      if (!part->empty()) overrides += (overrides.empty() ? "" : ", ") + *part;
    std::string objects;
    for (const std::string* part : {&player, &blade, &targets})
      if (!part->empty()) objects += (objects.empty() ? "" : ", ") + *part;
    return R"({"name": "Level 9", "extends": )" + extends + R"(, "overrides": {)" + overrides +
           R"(}, "objects": [)" + objects + "]}";
  }
};

class LevelContractTest : public ::testing::Test {
 protected:
  std::vector<std::string> Check(const Level& level) {
    copy_.Write("scenes/case.json", level.Text());
    return content_check::CheckLevel(world_.runtime(), "scenes/case.json");
  }

  // Must stay declared before world_, which takes its content root from it. Members are destroyed
  // in reverse order, so the world is also gone before the folder is deleted.
  ContentCopy copy_;
  engine::testing::TestWorld world_{
      {.contentRoot = copy_.root(), .registerTypes = {&app::RegisterAllTypes}}};
};

TEST_F(LevelContractTest, TheShippedLevelsAndASmallSoundLevelKeepIt) {
  // Runs before any case file is written, so the copy holds just the shipped content.
  EXPECT_THAT(content_check::CheckLevels(world_.runtime()), ::testing::IsEmpty());
  EXPECT_THAT(Check(Level{}), ::testing::IsEmpty());
  // A level resized as a whole keeps it too.
  Level wide;
  // A floor 14 wide covers x -7..7. The side walls are 1 thick, so centred at -7.5 and 7.5 their
  // inner faces meet its edges. The end walls and the navigation area have to widen to 14 with it.
  wide.arena = R"("Floor": {"transform": {"scale": [14, 1, 20]}},
    "Wall West": {"transform": {"position": [-7.5, 0.75, 0]}},
    "Wall East": {"transform": {"position": [7.5, 0.75, 0]}},
    "Wall South": {"transform": {"scale": [14, 1.5, 1]}},
    "Wall North": {"transform": {"scale": [14, 1.5, 1]}},
    "Navigation": {"components": {"NavMeshSurface": {"size": [14, 4, 20]}}})";
  // x 6.5 lies off the rig's floor but on this one, so the check passes only if it measures the
  // level's own floor.
  wide.targets +=
      R"(, {"template": "templates/target.json", "name": "Far", "transform": {"position": [6.5, 0.5, 0]}})";
  EXPECT_THAT(Check(wide), ::testing::IsEmpty());
}

TEST_F(LevelContractTest, EachBreachIsOneLineNamingIt) {
  struct Case {
    const char* name;
    Level level;
    std::string expected;
    std::size_t lines;
  };
  std::vector<Case> cases;
  // Each case starts from a sound level and applies one change, so the faults found come from that
  // change alone.
  auto add = [&](const char* name, auto change, std::string expected, std::size_t lines = 1) {
    Level level;
    change(level);
    cases.push_back({name, level, std::move(expected), lines});
  };
  add(
      "the Gameloop switched off",
      [](Level& l) {
        l.goals =
            R"("Gameloop": {"active": false, "components": {"LevelGoals": {"parTime": 20, "parThrows": 3}}})";
      },
      "the level has no active Gameloop");
  // The Gameloop is still there through the rig; what is missing is the level's own override of
  // its goals.
  add(
      "no goals of its own", [](Level& l) { l.goals.clear(); }, "the level sets no goals");
  add(
      "no player", [](Level& l) { l.player.clear(); }, "the level has no player spawn");
  add(
      "two players",
      [](Level& l) {
        // The second player stands on the floor, so the count is the one thing wrong.
        l.player +=
            R"(, {"template": "templates/player.json", "name": "Player 2", "transform": {"position": [2, 0, -7]}})";
      },
      "the level has 2 players");
  add(
      "no blade", [](Level& l) { l.blade.clear(); }, "the level has no blade");
  add(
      "no target", [](Level& l) { l.targets.clear(); }, "the level has no target to cut");
  add(
      "a target beyond the back wall",
      [](Level& l) {
        l.targets =
            R"({"template": "templates/target.json", "name": "Target A", "transform": {"position": [0, 0.5, 14]}})";
      },
      "target 'Target A' at x 0, z 14 lies outside the arena (the floor covers x -6..6, z "
      "-10..10)");
  add(
      "a player off the floor",
      [](Level& l) {
        l.player =
            R"({"template": "templates/player.json", "name": "Player", "transform": {"position": [9, 0, 0]}})";
      },
      "player 'Player' at x 9, z 0 lies outside the arena");
  add(
      "no title", [](Level& l) { l.title.clear(); },
      "the level has no title: override 'Canvas/Level Title' with its Text");
  add(
      "a title of spaces",
      [](Level& l) {
        l.title = R"("Canvas/Level Title": {"components": {"Text": {"text": "   "}}})";
      },
      "the level has no title");
  // The floor now reaches x -7..7. The side walls still stand inside those edges, while the end
  // walls and the navigation area stop at -6 and 6. The west wall's line must come first, as only
  // the first line is compared with the expected text.
  add(
      "a floor resized without its walls",
      [](Level& l) { l.arena = R"("Floor": {"transform": {"scale": [14, 1, 20]}})"; },
      "'Wall West' (x -7..-6, z -11..11) does not close the floor's west side (the floor covers "
      "x -7..7, z -10..10)",
      5);  // four walls and the navigation area
  add(
      "a longer floor without its north wall",
      [](Level& l) {
        // Centred at z 1 and 22 long, the floor covers z -10..12. Its south edge has not moved, so
        // the south wall still fits, and the north wall at z 10..11 is the only part left behind.
        l.arena = R"("Floor": {"transform": {"position": [0, -0.5, 1], "scale": [12, 1, 22]}},
          "Wall West": {"transform": {"position": [-6.5, 0.75, 1], "scale": [1, 1.5, 24]}},
          "Wall East": {"transform": {"position": [6.5, 0.75, 1], "scale": [1, 1.5, 24]}},
          "Navigation": {"components": {"NavMeshSurface": {"center": [0, 0, 1], "size": [12, 4, 22]}}})";
      },
      "'Wall North' (x -6..6, z 10..11) does not close the floor's north side");
  add(
      "walls moved without the navigation area",
      [](Level& l) {
        l.arena = R"("Floor": {"transform": {"scale": [14, 1, 20]}},
          "Wall West": {"transform": {"position": [-7.5, 0.75, 0]}},
          "Wall East": {"transform": {"position": [7.5, 0.75, 0]}},
          "Wall South": {"transform": {"scale": [14, 1.5, 1]}},
          "Wall North": {"transform": {"scale": [14, 1.5, 1]}})";
      },
      "'Navigation' covers x -6..6, z -10..10, the floor x -7..7, z -10..10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> faults = Check(c.level);
    // Has to stop the test on a mismatch, because faults[0] is read below and an empty list has no
    // such element.
    ASSERT_EQ(faults.size(), c.lines) << ::testing::PrintToString(faults);
    for (const std::string& line : faults)
      EXPECT_EQ(line.rfind("scenes/case.json: ", 0), 0u) << line;
    EXPECT_NE(faults[0].find(c.expected), std::string::npos) << faults[0];
  }
}

TEST_F(LevelContractTest, ItHoldsThroughAChapterRigAndOnlyForLevelsOnTheRig) {
  copy_.Write("scenes/rig/chapter_rig.json",
              R"({"extends": "scenes/rig/level_rig.json", "objects": [{"slot": true}]})");
  Level onChapter;
  onChapter.extends = R"("scenes/rig/chapter_rig.json")";
  EXPECT_THAT(Check(onChapter), ::testing::IsEmpty());
  // Shows that the empty result above came from a level that was checked: a scene not built on the
  // rig would give no line here either.
  onChapter.title.clear();
  EXPECT_THAT(Check(onChapter), ::testing::ElementsAre(::testing::HasSubstr("no title")));

  // A scene of its own (the loader, a scene of another game mode) owes the rig nothing, and the
  // rig on its own is no level.
  copy_.Write("scenes/case.json", R"({"objects": [{"name": "Alone"}]})");
  EXPECT_THAT(content_check::CheckLevel(world_.runtime(), "scenes/case.json"),
              ::testing::IsEmpty());
  EXPECT_THAT(content_check::CheckLevel(world_.runtime(), content_check::kLevelRig),
              ::testing::IsEmpty());

  // A level that does not load says why once, in the loader's words.
  Level broken;
  // The misspelt path is intended. It matches no object in the rig, so loading fails, and
  // ElementsAre allows no contract faults beside that one line.
  broken.title = R"("Canvas/Level Titel": {"active": false})";
  EXPECT_THAT(Check(broken), ::testing::ElementsAre(::testing::HasSubstr(
                                 "no object of that path in scenes/rig/level_rig.json")));
}

}  // namespace
}  // namespace velmora
