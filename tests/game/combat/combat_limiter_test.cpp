/*
 * Checks how the limiter rations attacks: a start is allowed once the drawn entry interval has
 * passed and the active values plus the new one fit under the cap. Registering an attack adds its
 * value for a randomly drawn cool-down and restarts the interval clock. The tests step a simulated
 * world frame by frame and measure waits in game time. The last two go through a Combatant, with
 * and without a limiter in the scene.
 */
#include "game/combat/combat_limiter.h"

#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/time.h"
#include "game/combat/combatant.h"
#include "tests/game/combat/combat_world.h"

namespace velmora::game {
namespace {

constexpr std::uint64_t kSeed = 20261222;
// Conditions are polled once per frame, so a measured wait may overshoot the drawn time by up to
// this much.
constexpr double kFrame = 1.0 / 60.0;

class LimiterTest : public ::testing::Test {
 protected:
  // Steps frames until `done` holds (at most `seconds`); the game time it took.
  template <class F>
  double StepUntil(F done, double seconds = 10) {
    // The condition is tested before the first step, so one that already holds gives 0. Running
    // out of time is not reported as a failure, so callers check the condition again where it
    // matters.
    const double start = engine::Time::time();
    while (!done() && engine::Time::time() - start < seconds) game.world.Step();
    return engine::Time::time() - start;
  }

  test::CombatWorld game;
};

TEST_F(LimiterTest, DrawsEntryIntervalAtCreationThenCooldownBeforeTheNextInterval) {
  // Seeding has to come before Limiter(), which draws the first entry interval on activation. The
  // second generator replays the same sequence, so its calls must keep the limiter's order: entry
  // interval, cool-down, next entry interval.
  engine::Random::InitState(kSeed);
  engine::RandomGenerator expected(kSeed);
  CombatLimiter& limiter = game.Limiter(3, 2.0f, 3.0f, 0.25f, 0.5f);
  const float entry0 = expected.Range(0.25f, 0.5f);
  EXPECT_FLOAT_EQ(limiter.targetTimeSinceLastCombat(), entry0);

  game.world.Step();  // Start; the clock begins with the first frame
  const double waited = StepUntil([&] { return limiter.IsPossibleCombatValue(1); });
  EXPECT_NEAR(waited, entry0, kFrame + 1e-6);

  limiter.RegisterCombatant(1);
  const float cooldown = expected.Range(2.0f, 3.0f);
  const float entry1 = expected.Range(0.25f, 0.5f);
  EXPECT_EQ(limiter.ActiveCombatValue(), 1);
  EXPECT_FLOAT_EQ(limiter.timeSinceLastCombat(), 0.0f);
  EXPECT_FLOAT_EQ(limiter.targetTimeSinceLastCombat(), entry1);

  const double counted = StepUntil([&] { return limiter.ActiveCombatValue() == 0; });
  EXPECT_GE(counted, cooldown - 1e-4);
  EXPECT_LE(counted, cooldown + kFrame + 1e-4);
}

TEST_F(LimiterTest, FourthAttackWaitsForACooldownAndTheEntryInterval) {
  engine::Random::InitState(kSeed);
  CombatLimiter& limiter = game.Limiter(3, 2.0f, 3.0f, 0.25f, 0.5f);
  game.world.Step();
  for (int i = 0; i < 3; ++i) {
    StepUntil([&] { return limiter.IsPossibleCombatValue(1); }, 1);
    ASSERT_TRUE(limiter.IsPossibleCombatValue(1)) << "attack " << i;
    limiter.RegisterCombatant(1);
  }
  EXPECT_EQ(limiter.ActiveCombatValue(), 3);
  // Long past any entry interval, the cap alone holds the fourth back...
  StepUntil([&] { return limiter.timeSinceLastCombat() > 0.6f; }, 1);
  // The three starts span about 1.0 s at most (two gaps of up to 0.5 s). Another 0.6 s makes 1.6
  // s, short of the 2 s minimum cool-down, so all three still count and 3 + 1 exceeds 3.
  EXPECT_FALSE(limiter.IsPossibleCombatValue(1));
  // ...and a weightless attack only waits for the interval.
  EXPECT_TRUE(limiter.IsPossibleCombatValue(0));
  // The first cool-down ends at least 2 s after the first start: the fourth may go then.
  StepUntil([&] { return limiter.ActiveCombatValue() < 3; });
  EXPECT_EQ(limiter.ActiveCombatValue(), 2);
  EXPECT_TRUE(limiter.IsPossibleCombatValue(1));
  // One slot is free: 2 + 1 fits the cap of 3, 2 + 2 does not.
  EXPECT_FALSE(limiter.IsPossibleCombatValue(2));
}

TEST_F(LimiterTest, NoValueMayStartWithinTheEntryIntervalAfterAStart) {
  CombatLimiter& limiter = game.Limiter(3, 2.0f, 3.0f, 0.25f, 0.5f);
  game.world.Step();
  StepUntil([&] { return limiter.IsPossibleCombatValue(1); });
  limiter.RegisterCombatant(1);
  for (int frame = 0; frame < 14; ++frame) {  // 14 frames = 0.233 s < 0.25 s
    for (int value : {0, 1, -4}) EXPECT_FALSE(limiter.IsPossibleCombatValue(value)) << frame;
    game.world.Step();
  }
  const double waited = StepUntil([&] { return limiter.IsPossibleCombatValue(0); }, 1);
  // The interval is unseeded here, so the bound uses its maximum: 0.5 s less the 0.233 s already
  // stepped, plus one frame, about 0.283 s.
  EXPECT_LE(waited, 0.5 - 14 * kFrame + kFrame + 1e-6);
}

TEST_F(LimiterTest, AnAttackHeavierThanTheCapNeverStartsButUnaskedRegistrationsCount) {
  CombatLimiter& limiter = game.Limiter(3, 2.0f, 3.0f, 0.25f, 0.5f);
  game.world.StepSeconds(5);
  EXPECT_FALSE(limiter.IsPossibleCombatValue(4));
  EXPECT_TRUE(limiter.IsPossibleCombatValue(3));
  // Registering does not consult the cap, so five attacks add up to 5 against a limit of 3.
  for (int i = 0; i < 5; ++i) limiter.RegisterCombatant(1);
  EXPECT_EQ(limiter.ActiveCombatValue(), 5);
  game.world.StepSeconds(3.1);
  EXPECT_EQ(limiter.ActiveCombatValue(), 0);
}

TEST_F(LimiterTest, SlowMotionStretchesCooldownsAndIntervals) {
  CombatLimiter& limiter = game.Limiter(1, 2.0f, 2.0f, 0.5f, 0.5f);
  game.world.Step();
  engine::Time::SetTimeScale(0.5f);
  limiter.RegisterCombatant(1);
  const double start = engine::Time::unscaledTime();
  StepUntil([&] { return limiter.ActiveCombatValue() == 0; });
  // A 2 s cool-down at half speed lasts 4 s of unscaled time.
  EXPECT_NEAR(engine::Time::unscaledTime() - start, 4.0, 2 * kFrame);
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(LimiterTest, CombatantAsksAndRegistersWithTheScenesLimiter) {
  CombatLimiter& limiter = game.Limiter(2, 2.0f, 2.0f, 0.0f, 0.0f);
  engine::GameObject& shooter = game.world.Create("Shooter");
  shooter.SetActive(false);
  Combatant& combatant = shooter.AddComponent<Combatant>();
  combatant.combatValue = 2;
  shooter.SetActive(true);
  EXPECT_EQ(combatant.combatLimiter(), &limiter);
  game.world.Step();
  EXPECT_TRUE(combatant.CanEnterCombat());
  combatant.RegisterCombatValue();
  EXPECT_EQ(limiter.ActiveCombatValue(), 2);
  // With a zero entry interval the cap alone is enough to refuse: 2 + 2 exceeds 2.
  EXPECT_FALSE(combatant.CanEnterCombat());
}

TEST_F(LimiterTest, CombatantWithoutALimiterNeverAttacksAndSaysSo) {
  engine::GameObject& shooter = game.world.Create("Shooter");
  Combatant& combatant = shooter.AddComponent<Combatant>();
  game.world.Step();
  EXPECT_FALSE(combatant.CanEnterCombat());
  combatant.RegisterCombatValue();
  int errors = 0;
  for (const auto& line : game.world.log().lines())
    errors += line.type == engine::LogType::Error &&
              line.message.find("no CombatLimiter") != std::string::npos;
  EXPECT_EQ(errors, 2);
}

}  // namespace
}  // namespace velmora::game
