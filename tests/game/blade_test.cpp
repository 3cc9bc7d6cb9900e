// The blade, throwing, catching and enemies: summon rules, hand-overs, the bounce and its aim
// assist, the throw's aim assist, the fall guard, and an enemy's hold and grace second.

#include <cmath>

#include <gtest/gtest.h>

#include "game/bumper.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using test::GameWorld;

// A point at `degrees` off +z about the vertical axis, `distance` away from `from`.
engine::Vector3 Off(engine::Vector3 from, float degrees, float distance) {
  const float r = glm::radians(degrees);
  return from + engine::Vector3(std::sin(r), 0, std::cos(r)) * distance;
}

class BladeTest : public ::testing::Test {
 protected:
  GameWorld game;
  test::FeedbackLog effects;
  Slicer* blade = &game.Blade({0, 1, 0});
  engine::Transform* home = &game.world.Create("Home").transform();
};

TEST_F(BladeTest, ReturnIsRefusedWhileTooFastOrHeldAndKeepsTheFirstOrigin) {
  game.world.Step();
  blade->body().SetVelocity({0.2f, 0, 0});
  EXPECT_FALSE(blade->Return(*home));
  EXPECT_FALSE(blade->returning);
  EXPECT_TRUE(blade->floorCollider->enabled());

  blade->body().SetVelocity({0.05f, 0, 0});
  EXPECT_TRUE(blade->Return(*home));
  EXPECT_FALSE(blade->floorCollider->enabled());
  EXPECT_TRUE(blade->trail->emitting);
  engine::Transform& elsewhere = game.world.Create("Elsewhere").transform();
  elsewhere.SetPosition({0, 1, -10});
  home->SetPosition({10, 1, 0});
  EXPECT_TRUE(blade->Return(elsewhere));  // already returning: keeps flying home
  game.world.StepSeconds(0.2);
  EXPECT_GT(blade->body().velocity().x, 9.9f);

  SliceThrower* thrower;
  SliceCatcher* catcher;
  engine::GameObject& enemyLike = game.world.Create("Hand Owner");
  game.Hands(enemyLike, thrower, catcher);
  GameWorld::Give(*blade, *catcher);
  EXPECT_FALSE(blade->returning);
  EXPECT_FALSE(blade->Return(*home));  // held
  EXPECT_TRUE(blade->body().isKinematic());
}

TEST_F(BladeTest, CatchersHandTheBladeOverAndTheHolderIgnoresIt) {
  SliceThrower* t1;
  SliceThrower* t2;
  SliceCatcher* first;
  SliceCatcher* second;
  game.Hands(game.world.Create("First"), t1, first);
  game.Hands(game.world.Create("Second"), t2, second);
  game.world.Step();
  GameWorld::Give(*blade, *first);
  EXPECT_TRUE(first->currentSlicer == blade);
  EXPECT_EQ(blade->transform().parent(), first->rotateTransform.Get());
  EXPECT_TRUE(blade->rotator->enabled());
  EXPECT_FALSE(blade->pickupIndicator->activeSelf());
  int caught = 0;
  first->Caught.Add([&] { ++caught; });
  GameWorld::Give(*blade, *first);  // the holder itself: nothing
  EXPECT_EQ(caught, 0);
  GameWorld::Give(*blade, *second);
  EXPECT_FALSE(first->currentSlicer);
  EXPECT_TRUE(second->currentSlicer == blade);
  EXPECT_EQ(blade->transform().position(), second->rotateTransform->position());
}

TEST_F(BladeTest, EveryCuttingContactCountsAndTheFirstHitEffectPlaysOncePerLaunch) {
  Sliceable& tough = game.Target("Tough", {5, 1, 0}, 3);
  game.world.Step();
  int hits = 0;
  blade->HitSomething.Add([&] { ++hits; });
  blade->Launch({0, 0, 1});
  SlicerTestAccess::Touch(*blade, tough.gameObject());
  SlicerTestAccess::Touch(*blade, tough.gameObject());
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(effects.plays("firstHit"), 1);  // a knock-back counts as the first hit
  EXPECT_EQ(tough.hitsRemaining(), 1);
  blade->Launch({0, 0, 1});
  SlicerTestAccess::Touch(*blade, tough.gameObject());  // cut now
  SlicerTestAccess::Touch(*blade, tough.gameObject());  // already cut, still in the scene
  EXPECT_EQ(hits, 4);
  EXPECT_EQ(effects.plays("firstHit"), 2);
  EXPECT_TRUE(tough.isSliced());
}

struct BounceCase {
  const char* name;
  float targetDegrees;  // off the reflected direction, about the vertical
  bool bent;
};

class BounceAimTest : public ::testing::TestWithParam<BounceCase> {};

TEST_P(BounceAimTest, OnlyTargetsInsideHalfTheConeBendTheBounce) {
  GameWorld game;
  Slicer& blade = game.Blade({0, 1, 0});
  game.Target("Target", Off({0, 1, 0}, GetParam().targetDegrees, 8));
  game.world.Step();
  blade.Launch({0, 0, 3});
  SlicerTestAccess::Bounce(blade, {0, 0, 1}, 2);
  const engine::Vector3 v = blade.body().velocity();
  EXPECT_NEAR(glm::length(v), 5, 1e-4);  // the current 3 m/s plus the bumper's 2
  EXPECT_EQ(v.y, 0);
  const float angle = glm::degrees(std::atan2(v.x, v.z));
  EXPECT_NEAR(angle, GetParam().bent ? GetParam().targetDegrees : 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Limit, BounceAimTest,
                         ::testing::Values(BounceCase{"Inside", 12, true},
                                           BounceCase{"Outside", 13, false},
                                           BounceCase{"OtherSide", -12.4f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BladeTest, BounceTakesTheClosestAngleKeepsMomentumAndDiesWhenVertical) {
  game.Target("Near But Wider", Off({0, 1, 0}, 10, 2));
  game.Target("Far But Closer", Off({0, 1, 0}, 4, 20));
  game.world.Step();
  blade->maintainBounceMomentum = true;
  blade->Launch({0, 0, 20});
  blade->body().SetVelocity({0, 0, 1});  // slowed down since the launch
  SlicerTestAccess::Bounce(*blade, {0, 0, 1}, 2);
  const engine::Vector3 v = blade->body().velocity();
  EXPECT_NEAR(glm::length(v), 22, 1e-3);  // launch speed + bump
  EXPECT_NEAR(glm::degrees(std::atan2(v.x, v.z)), 4, 1e-3);
  EXPECT_EQ(effects.plays("bounce"), 1);

  SlicerTestAccess::Bounce(*blade, {0, 1, 0}, 2);  // straight up: nothing left after flattening
  EXPECT_EQ(blade->body().velocity(), engine::Vector3(0.0f));
}

TEST_F(BladeTest, ABumperContactThrowsTheBladeOffFlatWithTheBumpersForce) {
  game.Floor();
  engine::GameObject& wall = game.world.Create("Bumper");
  wall.SetLayer(test::kBumperLayer);
  wall.transform().SetPosition({0, 1, 6});
  wall.transform().SetEulerAngles({0, 45, 0});  // faces back and to the side
  wall.AddComponent<engine::BoxCollider>().SetSize({8, 2, 0.5f});
  auto& bumper = wall.AddComponent<Bumper>();
  bumper.bumpForce = 4;
  bumper.bumpFeedback = &test::MakeFeedback(game.world, "bump");
  game.world.Step();
  blade->maintainBounceMomentum = true;
  blade->Launch({0, 0, 12});
  blade->body().SetUseGravity(false);
  game.world.StepSeconds(0.8);
  EXPECT_EQ(effects.plays("bump"), 1);
  const engine::Vector3 v = blade->body().velocity();
  EXPECT_NEAR(glm::length(v), 16, 1e-3);  // the launch's 12 m/s plus 4
  EXPECT_NEAR(v.y, 0, 1e-3);
  EXPECT_LT(v.z, 0.5f);  // reflected off a wall turned 45 degrees: sideways
  EXPECT_LT(v.x, -15.0f);
}

TEST_F(BladeTest, FallGuardPutsTheBladeAtThePlayerKeepingItsVelocity) {
  game.Joystick();
  GameWorld::Player player = game.MakePlayer({3, 0, 2});
  player.character->characterController->SetEnabled(false);  // no catch: watch the velocity
  game.world.Step();
  blade->transform().SetPosition({0, -5.5f, 0});
  blade->body().SetVelocity({1, -2, 0});
  game.world.Step();
  EXPECT_NEAR(
      glm::distance(blade->transform().position(), player.character->transform().position()), 0,
      0.1f);
  EXPECT_NEAR(blade->body().velocity().x, 1, 1e-3);
}

TEST_F(BladeTest, TrailStopsOnceAFreeBladeIsSlow) {
  game.world.Step();
  blade->Launch({0, 0, 3});
  game.world.Step();
  EXPECT_TRUE(blade->trail->emitting);
  blade->body().SetVelocity({0, 0, 0.9f});
  game.world.Step();
  EXPECT_FALSE(blade->trail->emitting);
}

// ---- Throwing ----

struct ThrowAimCase {
  const char* name;
  ThrowMode mode;
  float targetDegrees;
  bool taken;
};

class ThrowAimTest : public ::testing::TestWithParam<ThrowAimCase> {};

TEST_P(ThrowAimTest, ConeLimitPerMode) {
  const ThrowAimCase& c = GetParam();
  GameWorld game;
  Slicer& blade = game.Blade({0, 1, 0});
  SliceThrower* thrower;
  SliceCatcher* catcher;
  engine::GameObject& owner = game.world.Create("Thrower");
  game.Hands(owner, thrower, catcher);
  // The hand points 30 degrees upwards; the target lies level with the aim centre.
  thrower->rotateTransform->SetLocalEulerAngles({-30, 0, 0});
  const engine::Vector3 aim = thrower->AimCenter();
  // Place the target c.targetDegrees off the hand's 3D direction, in its vertical plane.
  const float r = glm::radians(30.0f - c.targetDegrees);
  game.Target("Target", aim + engine::Vector3(0, std::sin(r), std::cos(r)) * 10.0f);
  game.world.Step();
  thrower->throwMode = c.mode;
  thrower->SetJoystickThrowDir({0, 0, 1});
  thrower->SetUseAimAssist(true);
  thrower->ThrowSlicer(blade, 1);
  const engine::Vector3 v = blade.startForce();
  EXPECT_NEAR(glm::length(v), 50, 1e-3);  // the curve gives 1 at strength 1
  if (c.taken) {
    EXPECT_NEAR(v.y, 0, 1e-4);  // flat towards the target
  } else {
    EXPECT_GT(v.y, 20);  // along the raised hand
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ThrowAimTest,
    ::testing::Values(ThrowAimCase{"RotationInside", ThrowMode::RotationForward, 20, true},
                      ThrowAimCase{"RotationOutside", ThrowMode::RotationForward, 23, false},
                      ThrowAimCase{"JoystickInside", ThrowMode::JoystickDir, 9, true},
                      ThrowAimCase{"JoystickOutside", ThrowMode::JoystickDir, 11, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BladeTest, JoystickModeTurnsTheRootToTheStickBeforeThrowing) {
  SliceThrower* thrower;
  SliceCatcher* catcher;
  game.Hands(game.world.Create("Thrower"), thrower, catcher);
  game.world.Step();
  thrower->throwMode = ThrowMode::JoystickDir;
  thrower->SetJoystickThrowDir({1, 0, 0});
  thrower->ThrowSlicer(*blade, 0.5f);
  EXPECT_NEAR(blade->startForce().x, 25, 1e-3);
  EXPECT_NEAR(blade->startForce().z, 0, 1e-3);
  // A stick that never moved leaves the root as it was.
  thrower->SetJoystickThrowDir({0, 0, 0});
  thrower->ThrowSlicer(*blade, 0.5f);
  EXPECT_NEAR(blade->startForce().x, 25, 1e-3);
}

// ---- Enemies ----

class EnemyTest : public ::testing::Test {
 protected:
  GameWorld game;
  Slicer* blade = &game.Blade({0, 1, 10});
  Enemy* enemy = nullptr;
  Sliceable* enemyBody = nullptr;
  SliceCatcher* rival = nullptr;

  void SetUp() override {
    engine::GameObject& go = game.world.Create("Enemy");
    SliceThrower* thrower;
    SliceCatcher* catcher;
    game.Hands(go, thrower, catcher);
    thrower->rotateRoot->SetLocalEulerAngles({0, 180, 0});  // throws back towards -z
    enemy = &go.AddComponent<Enemy>();
    enemy->holdTime = 2;
    enemy->throwSpeed = 1;
    enemy->thrower = thrower;
    enemy->catcher = catcher;
    catcher->enemy = enemy;
    enemyBody = &go.AddComponent<Sliceable>();
    SliceThrower* t2;
    game.Hands(game.world.Create("Rival"), t2, rival);
    game.world.Step();
  }
};

TEST_F(EnemyTest, HoldsThenThrowsAndSparesItselfForOneSecond) {
  GameWorld::Give(*blade, *enemy->catcher);
  EXPECT_FLOAT_EQ(enemy->remainingTime(), 2);
  game.world.StepSeconds(1.95);
  EXPECT_FALSE(blade->launched());
  game.world.StepSeconds(0.1);
  EXPECT_TRUE(blade->launched());
  EXPECT_LT(blade->startForce().z, -49);
  // Within the grace second: the thrown blade neither comes back to it nor cuts it.
  GameWorld::Give(*blade, *enemy->catcher);
  EXPECT_TRUE(blade->launched());
  SlicerTestAccess::Touch(*blade, enemy->gameObject());
  EXPECT_FALSE(enemyBody->isSliced());
  game.world.StepSeconds(1.0);
  EXPECT_FALSE(enemy->catcher->currentSlicer);
  GameWorld::Give(*blade, *enemy->catcher);  // an ordinary catcher again
  EXPECT_FALSE(blade->launched());
  EXPECT_FLOAT_EQ(enemy->remainingTime(), 2);
}

// The enemy's solid body is a child of the object with the catcher, as in the content. Neither
// order of the two touches in one step may leave the blade inside an enemy that is being cut.
TEST_F(EnemyTest, TouchingTheBodyAndTheCatcherInOneStepNeverTakesTheBladeIntoACutEnemy) {
  engine::GameObject& body = game.world.Create("Body");
  body.AddComponent<engine::MeshFilter>().primitive = engine::PrimitiveType::Cube;
  body.AddComponent<engine::MeshRenderer>();
  body.AddComponent<engine::BoxCollider>();
  body.transform().SetParent(&enemy->transform(), false);
  enemyBody->useRuntimeSlicing = true;
  enemyBody->sliceTarget = &body;

  // Caught first: the held blade touching the body does not cut its holder.
  GameWorld::Give(*blade, *enemy->catcher);
  SlicerTestAccess::Touch(*blade, body);
  EXPECT_FALSE(enemyBody->isSliced());
  EXPECT_TRUE(enemy->catcher->currentSlicer == blade);

  // Thrown back and past the grace second: a hit on the body from behind cuts it, and the
  // catcher it touches next in that step does not take the blade along with the pieces.
  game.world.StepSeconds(3.5);
  ASSERT_TRUE(blade->launched());
  ASSERT_FALSE(enemy->catcher->currentSlicer);
  SlicerTestAccess::Touch(*blade, body);
  EXPECT_TRUE(enemyBody->isSliced());
  GameWorld::Give(*blade, *enemy->catcher);
  EXPECT_TRUE(blade->launched());
  EXPECT_FALSE(enemy->catcher->currentSlicer);
  game.world.Step();
  EXPECT_TRUE(blade->gameObject().activeInHierarchy());
  EXPECT_EQ(blade->transform().parent(), nullptr);
}

// A player standing next to an enemy: the thrown blade touches the player's catcher and at once
// the enemy's again. The new hold ends with a throw, not with the blade stuck in the hand.
TEST_F(EnemyTest, CaughtAgainWithinTheGraceSecondTheNewHoldStillEndsWithAThrow) {
  GameWorld::Give(*blade, *enemy->catcher);
  game.world.StepSeconds(2.05);
  ASSERT_TRUE(blade->launched());
  game.world.StepSeconds(0.2);
  GameWorld::Give(*blade, *rival);
  GameWorld::Give(*blade, *enemy->catcher);
  ASSERT_TRUE(enemy->catcher->currentSlicer == blade);
  game.world.StepSeconds(1.0);  // past the second after the first throw
  EXPECT_TRUE(enemy->catcher->currentSlicer == blade);
  EXPECT_FALSE(blade->launched());
  game.world.StepSeconds(1.1);
  EXPECT_TRUE(blade->launched());
}

TEST_F(EnemyTest, AnotherCatcherTakesTheBladeDuringTheHoldAndNothingIsThrown) {
  GameWorld::Give(*blade, *enemy->catcher);
  game.world.StepSeconds(0.5);
  GameWorld::Give(*blade, *rival);
  EXPECT_FALSE(enemy->catcher->currentSlicer);
  game.world.StepSeconds(2.0);
  EXPECT_FALSE(blade->launched());  // the enemy's hold ran out with an empty hand
  EXPECT_TRUE(rival->currentSlicer == blade);
  EXPECT_TRUE(enemy->IsInvoking("ResetSlicer"));  // still scheduled, harmless
  game.world.StepSeconds(1.0);
  EXPECT_FALSE(enemy->IsInvoking("ResetSlicer"));
  EXPECT_TRUE(rival->currentSlicer == blade);
}

}  // namespace
}  // namespace velmora::game
