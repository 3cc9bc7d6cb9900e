/*
 * Checks AutoRotator by stepping a world and comparing the resulting rotation with one worked out
 * by hand. One test covers the choice of axes and what disabling does, the other the choice
 * between scaled and real time.
 */
#include "engine/packages/auto_rotator/auto_rotator.h"

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

void ExpectSameRotation(Quaternion a, Quaternion b) {
  EXPECT_LT(Angle(a, b), 0.05f);
}

TEST(AutoRotator, SpinsAboutItsOwnOrTheWorldAxesWhileEnabled) {
  struct Case {
    Space space;
    Quaternion expected;  // after one second of 90 degrees/s about y, from a 90 degree tilt about x
  };
  // The tilt makes the two spaces differ: a self-space turn multiplies on the right of it, a
  // world-space turn on the left.
  const Quaternion tilt = Euler(90, 0, 0);
  const Case cases[] = {
      {Space::Self, tilt * AngleAxis(90, axis::up)},
      {Space::World, AngleAxis(90, axis::up) * tilt},
  };
  for (const Case& c : cases) {
    testing::TestWorld world({.registerTypes = {&RegisterAutoRotatorTypes}});
    GameObject& go = world.Create("blade");
    go.transform().SetRotation(tilt);
    auto& rotator = go.AddComponent<AutoRotator>();
    rotator.rotationSpeed = {0, 90, 0};
    rotator.space = c.space;
    world.Step();  // Start; the first Update turns too
    // The step above and these 59 frames make 60 turns of 1.5 degrees, 90 in all.
    world.StepSeconds(1.0 - 1.0 / 60.0);
    ExpectSameRotation(go.transform().rotation(), c.expected);

    rotator.SetEnabled(false);
    const Quaternion held = go.transform().rotation();
    world.StepSeconds(0.5);
    EXPECT_EQ(go.transform().rotation(), held);
  }
}

TEST(AutoRotator, FollowsGameTimeUnlessToldToIgnoreIt) {
  for (bool unscaled : {false, true}) {
    testing::TestWorld world;
    GameObject& go = world.Create("fan");
    auto& rotator = go.AddComponent<AutoRotator>();
    rotator.rotationSpeed = {0, 60, 0};
    rotator.useUnscaledTime = unscaled;
    Time::SetTimeScale(0.0f);
    world.StepSeconds(0.5);
    // 60 degrees/s for 0.5 s gives 30. The tolerance of 0.6 is less than the 1 degree turned in a
    // frame.
    EXPECT_NEAR(Angle(go.transform().rotation(), IdentityRotation()), unscaled ? 30.0f : 0.0f,
                0.6f);
  }
}

}  // namespace
}  // namespace velmora::engine
