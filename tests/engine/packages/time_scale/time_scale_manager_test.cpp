/*
 * Checks how TimeScaleManager drives the global Time::timeScale(): a target is approached over
 * several steps, at once with a zero rate, or set directly. The scale is shared by the whole
 * program, so the manager must also give it back when destroyed and keep its hands off while
 * disabled.
 */
#include "engine/packages/time_scale/time_scale_manager.h"

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

TEST(TimeScaleManager, EasesTowardsTheTargetOnUnscaledTimeAndLandsExactly) {
  testing::TestWorld world({.registerTypes = {&RegisterTimeScaleTypes}});
  auto& manager = world.Create("time").AddComponent<TimeScaleManager>();
  world.Step();
  manager.SetTargetTimeScale(0.0f);  // a full pause must still be left again
  float previous = Time::timeScale();
  bool monotone = true;
  world.StepSeconds(0.1);
  const float early = Time::timeScale();
  // At 60 steps a second this is 2 s, enough for the approach to finish; each step may only lower
  // the scale or keep it.
  for (int i = 0; i < 120; ++i) {
    world.Step();
    monotone = monotone && Time::timeScale() <= previous;
    previous = Time::timeScale();
  }
  EXPECT_GT(early, 0.2f) << "no snap: the change is eased";
  EXPECT_LT(early, 0.9f);
  EXPECT_TRUE(monotone);
  // Exact equality is meant: the easing has to end on the target, not just come ever closer to it.
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(manager.IsApproaching());

  manager.SetTargetTimeScale(1.0f);  // game time is stopped: the approach must not be
  // At scale 0 the scaled frame time is 0 as well, so an approach measured in it would never leave
  // the pause.
  world.StepSeconds(2.0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST(TimeScaleManager, ZeroRateAppliesAtOnceAndNegativeTargetsCountAsPause) {
  testing::TestWorld world;
  auto& manager = world.Create("time").AddComponent<TimeScaleManager>();
  manager.approachRate = 0.0f;
  manager.SetTargetTimeScale(-3.0f);
  world.Step();
  // The target itself is raised from -3 to 0, not just the scale that is applied.
  EXPECT_EQ(manager.TargetTimeScale(), 0.0f);
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(TimeScaleManager, DestroyingItGivesBackNormalTime) {
  testing::TestWorld world;
  GameObject& go = world.Create("time");
  auto& manager = go.AddComponent<TimeScaleManager>();
  manager.SetTimeScaleImmediate(0.25f);
  EXPECT_EQ(Time::timeScale(), 0.25f);
  Object::Destroy(go);
  // The destruction takes effect during the step, so the scale is read after it.
  world.Step();
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST(TimeScaleManager, ADisabledManagerLeavesTheScaleAlone) {
  testing::TestWorld world;
  auto& manager = world.Create("time").AddComponent<TimeScaleManager>();
  manager.SetEnabled(false);
  manager.SetTargetTimeScale(0.5f);
  // Stands for a scale set by other code. The pending target of 0.5 must not pull it away from
  // 0.8.
  Time::SetTimeScale(0.8f);
  world.StepSeconds(1.0);
  EXPECT_EQ(Time::timeScale(), 0.8f);
}

}  // namespace
}  // namespace velmora::engine
