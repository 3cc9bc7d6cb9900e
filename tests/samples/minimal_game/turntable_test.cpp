// The minimal game's behaviour and service in a test world: the turntable turns and counts, and
// its content scene boots the Core whose tally keeps the turns.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/test_world.h"
#include "samples/minimal_game/register_minimal_game_types.h"
#include "samples/minimal_game/turn_tally.h"
#include "samples/minimal_game/turntable.h"

namespace velmora::minimal_game {
namespace {

TEST(Turntable, CountsAFullTurnEitherWayAndNoneStandingStill) {
  // Each expected count is the whole number of full circles in speed times time, with the sign
  // ignored: 360 deg/s for 2.5 s is 900 degrees, so 2 turns, and -360 gives 2 as well. The pair 90
  // x 3.9 = 351 and 90 x 4.1 = 369 sits on both sides of one circle, far enough from 360 that step
  // rounding cannot tip the count.
  const struct {
    float degreesPerSecond;
    double seconds;
    int turns;
  } cases[] = {
      {360, 2.5, 2}, {-360, 2.5, 2}, {0, 5, 0}, {90, 3.9, 0}, {90, 4.1, 1}, {720, 1.01, 2},
  };
  for (const auto& c : cases) {
    // A new world for each case starts the count from zero.
    engine::testing::TestWorld world({.registerTypes = {&RegisterMinimalGameTypes}});
    Turntable& table = world.Create("Table").AddComponent<Turntable>();
    table.degreesPerSecond = c.degreesPerSecond;
    world.StepSeconds(c.seconds);
    EXPECT_EQ(table.turns(), c.turns) << c.degreesPerSecond << " deg/s for " << c.seconds << " s";
  }
}

TEST(Turntable, TurnsItsObjectAboutTheVerticalAxis) {
  engine::testing::TestWorld world({.registerTypes = {&RegisterMinimalGameTypes}});
  engine::GameObject& object = world.Create("Table");
  Turntable& table = object.AddComponent<Turntable>();
  table.degreesPerSecond = 90;
  world.StepSeconds(1.0);
  const glm::vec3 forward = object.transform().forward();
  // A quarter turn to the right: forward (+z) now points along +x.
  EXPECT_NEAR(forward.x, 1.0f, 0.05f);
  // Tighter than the bound on x: the angle may be slightly off after stepping, but a turn about
  // the vertical axis must not tilt the object.
  EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
}

TEST(MinimalGameContent, TheSceneBootsTheCoreAndItsTallyKeepsTheTurns) {
  engine::testing::TestWorld world(
      {.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "samples/minimal_game/content",
       .registerTypes = {&RegisterMinimalGameTypes}});
  // Content problems stop the test here, before a scene is loaded from that content.
  ASSERT_TRUE(world.runtime().content().CheckAll().empty());
  ASSERT_TRUE(world.LoadScene(0).ok());
  world.StepSeconds(2.5);
  Turntable* table = engine::FindObjectOfType<Turntable>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->degreesPerSecond, 360) << "the content's value, not the default";
  const TurnTally* tally = TurnTally::Running();
  ASSERT_NE(tally, nullptr) << "the Core did not start with its service";
  // 360 deg/s for 2.5 s is 900 degrees, so two whole turns.
  EXPECT_EQ(tally->turns(), 2);
  EXPECT_TRUE(tally->IsDirtySaveData());
}

}  // namespace
}  // namespace velmora::minimal_game
