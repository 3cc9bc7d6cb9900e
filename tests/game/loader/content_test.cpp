// The shipped content: every file loads, and every level holds what its components rely on.

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/testing/test_world.h"
#include "game/gameloop.h"
#include "game/loader/game_loader.h"
#include "game/loader/register_loader_types.h"
#include "game/screens/register_screen_types.h"
#include "game/non_physics_character.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::game {
namespace {

// The path comes from the source tree through a build-time macro, so the tests read the real
// content whatever directory they are started from.
engine::testing::TestWorldOptions ContentOptions() {
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  options.registerTypes = {&RegisterScreenTypes};  // levels carry the screens too
  return options;
}

// Paths are collected relative to the content root, the form CheckFile takes. It returns an empty
// text for a good file and otherwise the problem, and because the check does not stop the test,
// one run reports every bad file.
TEST(GameContentTest, EveryGameFileLoads) {
  engine::testing::TestWorld world(ContentOptions());
  engine::Content& content = world.runtime().content();
  ASSERT_GE(content.sceneCount(), 6);  // the loader and at least five levels
  std::vector<std::string> files;
  // Combat levels need the combat types, which build on the game: their own tests check them.
  for (int i = 0; i < content.sceneCount(); ++i) {
    // Searching backwards from position 0 can match only at the start, so this drops paths that
    // begin with the prefix and no others.
    if (content.scenePath(i).rfind("scenes/combat_", 0) != 0) files.push_back(content.scenePath(i));
  }
  // The game's own templates and assets (sub-folders belong to other parts of the game).
  const auto root = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  // This iterator does not enter sub-folders, so templates kept in them are left out; the one for
  // assets/game does go down the tree.
  for (const auto& entry : std::filesystem::directory_iterator(root / "templates"))
    if (entry.path().extension() == ".json")
      files.push_back("templates/" + entry.path().filename().string());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "assets/game"))
    if (entry.path().extension() == ".json")
      files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  for (const std::string& file : files) EXPECT_EQ(content.CheckFile(file), "") << file;
}

TEST(GameContentTest, TheLoaderHasTheCoreAndTheGameLoader) {
  engine::testing::TestWorld world(ContentOptions());
  ASSERT_TRUE(world.LoadScene(0));
  auto* loader = engine::FindObjectOfType<GameLoader>();
  ASSERT_NE(loader, nullptr);
  // These references are filled in by the scene file, so a missing or misspelt link in the content
  // shows up here.
  EXPECT_TRUE(loader->timeTracker);
  EXPECT_TRUE(loader->consentPopup);
}

class LevelContentTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelContentTest, HoldsOnePlayerBladeStickClockAndTargetsAndRunsCleanly) {
  engine::testing::TestWorld world(ContentOptions());
  const int level = GetParam();
  // The skip cannot hide a missing level, since EveryGameFileLoads already demands at least six
  // scenes, enough for indices 0 to 5.
  if (level >= world.runtime().content().sceneCount()) GTEST_SKIP();
  ASSERT_TRUE(world.LoadScene(level));
  EXPECT_EQ(engine::FindObjectsOfType<NonPhysicsCharacter>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<Slicer>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<engine::FixedJoystick>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<engine::TimeScaleManager>().size(), 1u);
  auto* loop = engine::FindObjectOfType<Gameloop>();
  ASSERT_NE(loop, nullptr);
  EXPECT_GE(loop->targets().size(), 3u);
  // CamBoundsFinder looks up these two tags to bind the camera, so a level without them would
  // leave it unbound.
  EXPECT_TRUE(engine::GameObject::FindWithTag("Cam Bounds"));
  EXPECT_TRUE(engine::GameObject::FindWithTag("Cam Follow Target"));
  // Two simulated seconds let start-up and per-step code run before the log is searched for errors
  // and warnings.
  world.StepSeconds(2.0);
  EXPECT_FALSE(world.log().Contains(engine::LogType::Error, ""));
  EXPECT_FALSE(world.log().Contains(engine::LogType::Warning, ""));
}

// The upper end is excluded, so this runs levels 1 to 5; index 0 is the loader, which has its own
// test.
INSTANTIATE_TEST_SUITE_P(Levels, LevelContentTest, ::testing::Range(1, 6));

}  // namespace
}  // namespace velmora::game
