// The blade is never lost, on the shipped first level: a throw from against a wall does not start
// beyond it, no throw from any wall in any direction leaves the blade out of reach, a blade out
// of the arena comes back to the player by itself at once, one kept moving too fast to be
// summoned comes back after a few seconds, and one that reaches its summoner is caught even when
// it set off touching it. Nor is the player lost: pushed off the floor, it is put back; nor a
// target: knocked over a wall, it comes back to where it stood.

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/types/register_all_types.h"
#include "engine/engine.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"
#include "game/arena_floor.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

// Level 1's floor is 12 x 20 m round the origin, walled on every side.
constexpr float kHalfWidth = 6.0f;
constexpr float kHalfDepth = 10.0f;

class StrayBladeTest : public ::testing::Test {
 protected:
  StrayBladeTest() : world(Options()) {
    engine::TouchSystem::Of(world.runtime());
    Gameloop::GameEnded = false;
    EXPECT_TRUE(world.LoadScene(1));
    world.Step();
  }
  ~StrayBladeTest() override { Gameloop::GameEnded = false; }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions options;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    options.registerTypes = {&app::RegisterAllTypes};
    return options;
  }

  static NonPhysicsCharacter& player() { return *engine::FindObjectOfType<NonPhysicsCharacter>(); }
  static Slicer& blade() { return *engine::FindObjectOfType<Slicer>(); }

  // Puts the blade in the player's hand.
  void Hand() {
    SlicerTestAccess::Touch(blade(), player().gameObject());
    ASSERT_TRUE(player().IsHoldingSlicer());
  }
  // The blade can be had: in the hand, flying back, or lying slow on the arena's floor.
  static bool InReach() {
    if (player().IsHoldingSlicer() || blade().returning) return true;
    const engine::Vector3 p = blade().transform().position();
    return std::abs(p.x) < kHalfWidth && std::abs(p.z) < kHalfDepth && p.y > -0.1f && p.y < 1.0f &&
           blade().InPlayableArea(p);
  }

  engine::testing::TestWorld world;
};

// Pressed against a wall and throwing into it, the blade does not leave from beyond the wall (the
// hand is in it): it starts in front of the player's body, touching the wall, and comes off it on
// this side, while the player stays where it stood.
TEST_F(StrayBladeTest, AThrowIntoTheWallThePlayerStandsAgainstStartsThisSideOfIt) {
  const engine::Vector3 stand(0, 0, kHalfDepth - 0.5f);
  player().transform().SetPosition(stand);
  world.Step();
  Hand();
  world.Step();
  ASSERT_GT(player().thrower->rotateTransform->position().z, kHalfDepth)
      << "the hand is in the wall";
  player().thrower->SetJoystickThrowDir({0, 0, 1});
  player().thrower->ThrowSlicer(blade(), 1.0f);
  player().catcher->currentSlicer.Reset();
  EXPECT_LT(blade().transform().position().z, kHalfDepth + 0.5f) << "not through the wall";
  float furthest = 0;  // while free (held, it is in the hand, in the wall)
  for (int frame = 0; frame < 30; ++frame) {
    world.Step();
    if (blade().launched()) furthest = std::max(furthest, blade().transform().position().z);
  }
  EXPECT_LT(furthest, kHalfDepth + 0.5f);
  EXPECT_TRUE(player().IsHoldingSlicer() || blade().transform().position().z < kHalfDepth);
  EXPECT_LT(glm::distance(player().transform().position(), stand), 0.6f);
}

// From against each of the four walls (and a corner), full and half strength, in eight
// directions: the blade stays in the arena all along, and wherever the throw, the bounces and the
// slide end, it is within the player's reach.
TEST_F(StrayBladeTest, ThrowsFromAgainstEveryWallInEveryDirectionEndInReach) {
  struct Wall {
    const char* name;
    engine::Vector3 stand;
  } const walls[] = {{"north", {0, 0, kHalfDepth - 0.5f}},
                     {"south", {0, 0, -kHalfDepth + 0.5f}},
                     {"east", {kHalfWidth - 0.5f, 0, 0}},
                     {"west", {-kHalfWidth + 0.5f, 0, 0}},
                     {"north-east corner", {kHalfWidth - 0.5f, 0, kHalfDepth - 0.5f}},
                     {"south-west corner", {-kHalfWidth + 0.5f, 0, -kHalfDepth + 0.5f}}};
  // The targets stay out of it: a cut would end the level half-way through.
  for (Sliceable* target : engine::FindObjectsOfType<Sliceable>())
    target->gameObject().SetActive(false);
  for (const Wall& wall : walls)
    for (int k = 0; k < 8; ++k)
      for (const float strength : {1.0f, 0.5f}) {
        SCOPED_TRACE(std::string(wall.name) + ", " + std::to_string(45 * k) +
                     " degrees, strength " + std::to_string(strength));
        const float a = glm::radians(45.0f * static_cast<float>(k));
        const engine::Vector3 dir(std::sin(a), 0, std::cos(a));
        player().transform().SetPosition(wall.stand);
        blade().body().SetVelocity(engine::Vector3(0.0f));
        world.Step();
        Hand();
        world.Step();
        player().thrower->SetJoystickThrowDir(dir);
        player().thrower->ThrowSlicer(blade(), strength);
        player().catcher->currentSlicer.Reset();
        // The player stays in the arena (a blade launched inside its capsule would push it out
        // through the corner); the blade, free, is never beyond a wall or over one, not even for
        // a moment: the fall guard would
        // bring a blade thrown out back in the end, after it was lost from sight.
        int outside = 0, playerOut = 0;
        for (int frame = 0; frame < 8 * 60; ++frame) {
          world.Step();
          const engine::Vector3 feet = player().transform().position();
          playerOut += std::abs(feet.x) > kHalfWidth || std::abs(feet.z) > kHalfDepth;
          if (!blade().launched() || blade().returning) continue;  // in a hand, or flying home
          const engine::Vector3 p = blade().transform().position();
          outside += std::abs(p.x) > kHalfWidth + 0.05f || std::abs(p.z) > kHalfDepth + 0.05f ||
                     p.y > 3 || p.y < -0.5f;
        }
        EXPECT_EQ(outside, 0) << "frames with the blade out of the arena";
        EXPECT_EQ(playerOut, 0) << "frames with the player out of the arena";
        EXPECT_TRUE(InReach()) << "blade at " << blade().transform().position().x << ", "
                               << blade().transform().position().y << ", "
                               << blade().transform().position().z;
      }
}

// Beyond the back wall, on top of it, under the floor or high above it: out of play, the blade
// flies back to the player at once, and into its hand.
TEST_F(StrayBladeTest, ABladeOutOfTheArenaComesBackToThePlayerByItself) {
  const engine::Vector3 outside[] = {
      {0, 0.4f, 13}, {0, 1.9f, 10.5f}, {7.5f, 0.4f, 0}, {0, -0.8f, 0}, {0, 9, 0}};
  for (const engine::Vector3 p : outside) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
    EXPECT_FALSE(blade().InPlayableArea(p));
    if (player().IsHoldingSlicer()) {
      player().thrower->ThrowSlicer(blade(), 0.0f);
      player().catcher->currentSlicer.Reset();
    }
    blade().transform().SetPosition(p);
    blade().body().SetVelocity(engine::Vector3(0.0f));
    world.Step(3);
    EXPECT_TRUE(blade().returning);
    world.StepSeconds(3);
    EXPECT_TRUE(player().IsHoldingSlicer());
  }
  EXPECT_TRUE(blade().InPlayableArea({3, 0.4f, 5}));
}

// Kept moving (as if wedged and rattling), the blade refuses every summon; after strayReturnDelay
// seconds of that it comes back by itself. A blade that merely flies for a moment does not.
TEST_F(StrayBladeTest, ABladeTooFastToSummonForSecondsComesBack) {
  blade().transform().SetPosition({3, 0.4f, 5});
  world.Step();
  const float delay = blade().strayReturnDelay;
  ASSERT_GT(delay, 1.0f);
  float sign = 1;
  auto rattle = [&](double seconds) {
    for (int frame = 0; frame < seconds * 60 && !blade().returning; ++frame) {
      blade().body().SetVelocity({2 * sign, 0, 0});
      sign = -sign;
      world.Step();
    }
  };
  rattle(delay - 0.5);
  EXPECT_FALSE(blade().returning) << "not before its time";
  EXPECT_FALSE(blade().Return(player().transform())) << "a summon is refused";
  rattle(1.0);
  EXPECT_TRUE(blade().returning);
  world.StepSeconds(3);
  EXPECT_TRUE(player().IsHoldingSlicer());
}

// A blade lying at the player's feet, already touching its catcher when it let go (so no new
// contact comes), and then summoned: it flies to the player and is caught on arrival instead of
// hovering at its feet for ever.
TEST_F(StrayBladeTest, ASummonedBladeThatSetOffTouchingThePlayerIsCaughtOnArrival) {
  const engine::Vector3 feet = player().transform().position();
  player().catcher->currentSlicer = &blade();  // the contact below is the one of its own hand
  blade().transform().SetPosition(feet + engine::Vector3(0.3f, 0.36f, 0));
  blade().body().SetVelocity(engine::Vector3(0.0f));
  world.Step(3);
  player().catcher->currentSlicer.Reset();  // let go, still touching
  world.Step(3);
  ASSERT_FALSE(player().IsHoldingSlicer());
  ASSERT_TRUE(blade().Return(player().transform()));
  world.StepSeconds(1);
  EXPECT_TRUE(player().IsHoldingSlicer());
  EXPECT_FALSE(blade().returning);
}

// Whatever pushed it there, a player off the arena's floor goes back to where it last stood on
// it; against a wall, on the floor, it stays where it is.
TEST_F(StrayBladeTest, APlayerPushedOffTheFloorIsPutBackWhereItLastStood) {
  const engine::Vector3 inside(2, 0, kHalfDepth - 0.5f);
  player().transform().SetPosition(inside);
  world.Step(2);
  EXPECT_LT(glm::distance(player().transform().position(), inside), 0.01f);
  player().transform().SetPosition({2, 0, kHalfDepth + 1.8f});  // beyond the north wall
  world.Step();
  EXPECT_LT(glm::distance(player().transform().position(), inside), 0.01f);
}

// A knock-back that lifts a target over the wall would leave a level no blade can finish: the
// target comes back to where it stood, at rest, once it has been off the floor a moment.
TEST_F(StrayBladeTest, ATargetKnockedOverTheWallComesBackToWhereItStood) {
  ASSERT_TRUE(world.LoadScene(3));  // the heavy crates: targets with bodies, knocked back
  world.Step();
  Sliceable* target = nullptr;
  for (Sliceable* s : engine::FindObjectsOfType<Sliceable>())
    if (s->rigidbody && !s->rigidbody->isKinematic()) target = s;
  ASSERT_NE(target, nullptr) << "level 3 has a target with a body";
  const engine::Vector3 home = target->transform().position();
  // Landed beyond the east wall, where a hard knock sent a crate (a teleport of a dynamic body).
  target->transform().SetPosition(home + engine::Vector3(30, 0, 0));
  world.Step();
  ASSERT_FALSE(OverArenaFloor(target->transform().position(), 50.0f));
  world.StepSeconds(target->strayReturnDelay * 0.5f);
  ASSERT_FALSE(OverArenaFloor(target->transform().position(), 50.0f)) << "not at once";
  world.StepSeconds(target->strayReturnDelay + 1.0f);
  const engine::Vector3 back = target->transform().position();
  EXPECT_TRUE(OverArenaFloor(back, 1.0f));
  EXPECT_NEAR(back.x, home.x, 0.3f);
  EXPECT_NEAR(back.z, home.z, 0.3f);
  EXPECT_FALSE(target->isSliced());
}

}  // namespace
}  // namespace velmora::game
