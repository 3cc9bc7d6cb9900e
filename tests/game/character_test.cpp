// The player character: charging, throwing, cuts while charging, moving and aiming, summons.

#include <gtest/gtest.h>

#include "game_test_support.h"

namespace velmora::game {
namespace {

using test::GameWorld;

// A point at the top of the screen, away from the joystick's capture area.
constexpr glm::vec2 kTouchPoint{270, 100};

class CharacterTest : public ::testing::Test {
 protected:
  GameWorld game;
  test::FeedbackLog effects;
  engine::FixedJoystick* stick = &game.Joystick();
  Slicer* blade = &game.Blade({0, 1, 6});
  GameWorld::Player player = game.MakePlayer({0, 0, 0});

  void Hold() {
    GameWorld::Give(*blade, *player.catcher);
    ASSERT_TRUE(player.character->IsHoldingSlicer());
  }
  void Down() { engine::Touch::InjectDown(1, kTouchPoint); }
  void Up() { engine::Touch::InjectUp(1); }
  void Tap() {
    Down();
    game.world.Step();
    Up();
    game.world.Step();
  }
  engine::testing::TestWorld& world() { return game.world; }
};

TEST_F(CharacterTest, ChargeReachesFullSpinInFourSecondsAndThrowsAtFullStrength) {
  world().Step();
  Hold();
  Down();
  world().StepSeconds(2.0);
  EXPECT_NEAR(player.character->currentRotationSpeed(), 180, 0.5);
  world().StepSeconds(1.9);
  EXPECT_EQ(effects.plays("maxCharge"), 0);
  world().StepSeconds(0.2);
  EXPECT_FLOAT_EQ(player.character->currentRotationSpeed(), 360);  // clamped at the maximum
  EXPECT_EQ(effects.plays("maxCharge"), 1);                        // once, while full
  Up();
  world().Step();
  EXPECT_FALSE(player.character->IsHoldingSlicer());
  EXPECT_TRUE(blade->launched());
  // The hand faces +z: 50 m/s x curve(1) along it.
  EXPECT_NEAR(blade->startForce().z, 50, 1e-3);
  EXPECT_NEAR(glm::length(blade->startForce()), 50, 1e-3);
  EXPECT_EQ(effects.plays("maxChargeThrow"), 1);
  EXPECT_EQ(blade->transform().parent(), nullptr);
}

TEST_F(CharacterTest, HalfChargeThrowsAtHalfStrength) {
  world().Step();
  Hold();
  Down();
  world().StepSeconds(2.0);
  Up();
  world().Step();
  EXPECT_NEAR(glm::length(blade->startForce()), 25, 0.2);
  EXPECT_EQ(effects.plays("maxChargeThrow"), 0);
}

TEST_F(CharacterTest, SpinDecaysWhenNotChargingAndOnlyGrowsWithTheBladeInHand) {
  world().Step();
  Down();  // empty hand: charging, but no spin
  world().StepSeconds(1.0);
  EXPECT_EQ(player.character->currentRotationSpeed(), 0);
  Up();
  world().Step();
  Hold();
  Down();
  world().StepSeconds(2.0);  // 180 deg/s
  Up();
  world().Step();  // thrown; now decelerating at 180 deg/s^2
  world().StepSeconds(0.5);
  EXPECT_NEAR(player.character->currentRotationSpeed(), 90, 3);
  world().StepSeconds(1.0);
  EXPECT_EQ(player.character->currentRotationSpeed(), 0);
}

TEST_F(CharacterTest, CutWhileChargingCostsThreeQuartersOfTheSpinOncePerContact) {
  world().Step();
  Hold();
  blade->HitSomething.Raise();  // not charging yet: no change
  Down();
  world().StepSeconds(4.1);
  ASSERT_FLOAT_EQ(player.character->currentRotationSpeed(), 360);
  // Caught, thrown and caught again: still one handler on the blade.
  Up();
  world().Step();
  Hold();
  Down();
  world().StepSeconds(4.1);
  ASSERT_FLOAT_EQ(player.character->currentRotationSpeed(), 360);
  blade->HitSomething.Raise();
  EXPECT_FLOAT_EQ(player.character->currentRotationSpeed(), 90);
}

TEST_F(CharacterTest, DeadZoneTurnsAndAimsWithoutMoving) {
  world().Step();
  stick->SetExternalInput({0.2f, 0});  // below the 0.3 dead zone, pushing right
  world().Step();
  const engine::Vector3 p = player.character->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  EXPECT_NEAR(player.thrower->JoystickThrowDir().x, 1, 1e-5);
  EXPECT_TRUE(player.animator->GetBool("Run"));
  EXPECT_NEAR(player.character->graphicsContainer->forward().x, 1, 1e-4);

  stick->SetExternalInput({0.5f, 0});  // beyond it: moves at moveSpeed (4 m/s)
  world().StepSeconds(1.0);
  EXPECT_NEAR(player.character->transform().position().x, 4, 0.1);
}

TEST_F(CharacterTest, StaysOnTheGroundPlaneAndMovesTheCameraPointOnlyWithVerticalStick) {
  world().Step();
  player.character->transform().SetPosition({0, 0.7f, 0});
  world().Step();
  EXPECT_EQ(player.character->transform().position().y, 0);

  const engine::Vector3 before = player.camFollow->position();
  stick->SetExternalInput({1, 0});  // horizontal only: the follow point is not touched
  world().StepSeconds(0.5);
  EXPECT_EQ(player.camFollow->position(), before);

  stick->SetExternalInput({0, 1});  // straight up: towards 5 m ahead of the character
  world().StepSeconds(2.0);
  const engine::Vector3 c = player.character->transform().position();
  EXPECT_NEAR(player.camFollow->position().z - c.z, 5, 0.05);
  stick->SetExternalInput({0, -1});
  world().StepSeconds(2.0);
  EXPECT_NEAR(player.camFollow->position().z - player.character->transform().position().z, -5,
              0.05);
}

// ---- Summons ----

TEST_F(CharacterTest, HoldSummonPlaysTheEffectThenSummonsAndMovingRestartsTheCount) {
  world().Step();
  Down();
  world().StepSeconds(0.45);
  EXPECT_EQ(effects.plays("summon"), 0);
  world().StepSeconds(0.1);
  EXPECT_EQ(effects.plays("summon"), 1);  // at 0.5 s
  stick->SetExternalInput({1, 0});        // moving cancels
  world().Step();
  stick->SetExternalInput({0, 0});
  world().StepSeconds(1.3);  // 1.3 s held since the reset: not yet 1.5
  EXPECT_FALSE(blade->returning);
  world().StepSeconds(0.3);
  EXPECT_TRUE(blade->returning);
  EXPECT_EQ(player.character->holdTime(), 0);
}

TEST_F(CharacterTest, HoldSummonKeepsTryingWhileTheBladeIsTooFast) {
  world().Step();
  blade->body().SetVelocity({2, 0, 0});  // sliding: refused
  Down();
  world().StepSeconds(1.6);
  EXPECT_FALSE(blade->returning);
  EXPECT_EQ(player.character->holdTime(), 0);  // the too-fast blade resets the count
}

struct GestureCase {
  const char* name;
  SummonStyle style;
  std::vector<char> gesture;  // t: tap, h: press and hold 0.4 s (then lift), d: press, u: lift
  bool summoned;
  int tapsAfter;
};

class SummonGestureTest : public ::testing::TestWithParam<GestureCase> {};

TEST_P(SummonGestureTest, Gesture) {
  const GestureCase& c = GetParam();
  GameWorld game;
  game.Joystick();
  Slicer& blade = game.Blade({0, 1, 6});
  GameWorld::Player player = game.MakePlayer({0, 0, 0}, c.style);
  player.character->summonStartDelay = 100;  // keep Hold's own summon out of the other styles
  game.world.Step();
  for (char g : c.gesture) {
    if (g == 't') {
      engine::Touch::InjectDown(1, kTouchPoint);
      game.world.Step();
      engine::Touch::InjectUp(1);
      game.world.Step();
    } else if (g == 'h') {
      engine::Touch::InjectDown(1, kTouchPoint);
      game.world.StepSeconds(0.4);
      engine::Touch::InjectUp(1);
      game.world.Step();
    } else if (g == 'd') {
      engine::Touch::InjectDown(1, kTouchPoint);
      game.world.Step();
    } else if (g == 'u') {
      engine::Touch::InjectUp(1);
      game.world.Step();
    }
  }
  EXPECT_EQ(blade.returning, c.summoned);
  EXPECT_EQ(player.character->taps(), c.tapsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SummonGestureTest,
    ::testing::Values(
        GestureCase{"TapAndHoldSummonsOnTheHold", SummonStyle::TapAndHold, {'t', 'h'}, true, 0},
        GestureCase{
            "TapAndHoldAfterTwoTapsDoesNot", SummonStyle::TapAndHold, {'t', 't', 'h'}, false, 0},
        GestureCase{"TapOrHoldSummonsOnThePress", SummonStyle::TapOrHold, {'t', 'd'}, true, 1},
        GestureCase{"TapOrHoldWithoutATapDoesNot", SummonStyle::TapOrHold, {'d'}, false, 0},
        GestureCase{"ReleaseSummonsOnAnyLift", SummonStyle::Release, {'d', 'u'}, true, 1},
        GestureCase{"HoldIgnoresTapsAndLifts", SummonStyle::Hold, {'t', 'd', 'u'}, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, DoubleTapSummonsOnlyThroughTapSummonAndNothingSummonsAfterVictory) {
  world().Step();
  player.character->TapSummon();  // Hold style: ignored
  EXPECT_FALSE(blade->returning);
  player.character->summonStyle = SummonStyle::DoubleTap;
  Gameloop::GameEnded = true;
  player.character->TapSummon();
  player.character->Summon();
  EXPECT_FALSE(blade->returning);
  Gameloop::GameEnded = false;
  player.character->TapSummon();
  EXPECT_TRUE(blade->returning);
  EXPECT_EQ(effects.plays("summon"), 1);
  // Summoning a blade already on its way answers true and plays the effect again.
  player.character->Summon();
  EXPECT_EQ(effects.plays("summon"), 2);
}

TEST_F(CharacterTest, SummonedBladeFliesBackAndIsCaught) {
  world().Step();
  player.character->summonStyle = SummonStyle::Release;
  Down();
  world().Step();
  Up();
  world().StepSeconds(1.5);  // 6 m at 10 m/s
  EXPECT_TRUE(player.character->IsHoldingSlicer());
  EXPECT_FALSE(blade->returning);
  EXPECT_TRUE(player.character->directionIndicator->gameObject().activeSelf());
  EXPECT_TRUE(blade->floorCollider->enabled());
}

}  // namespace
}  // namespace velmora::game
