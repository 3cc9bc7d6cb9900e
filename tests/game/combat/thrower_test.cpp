#include "game/combat/thrower.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/fixed_joint.h"
#include "engine/render/line_renderer.h"
#include "game/combat/throwable.h"
#include "tests/game/combat/combat_world.h"

namespace velmora::game {
namespace {

using engine::Vector3;
constexpr int kFinger = 3;
const glm::vec2 kOffStick{20, 20};  // top of the screen, outside the joystick's capture area

class ThrowerTest : public ::testing::Test {
 protected:
  ThrowerTest() {
    stick = &game.Joystick();
    engine::GameObject& go = game.world.Create("Spinner");
    go.transform().SetPosition({0, 1, 0});
    body = &go.AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->SetConstraints(engine::kFreezePosition | engine::kFreezeRotationX |
                         engine::kFreezeRotationZ);
    go.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    joint = &go.AddComponent<engine::FixedJoint>();
    line = &go.AddComponent<engine::LineRenderer>();
    line->SetPositionCount(2);
    thrower = &go.AddComponent<Thrower>();
    thrower->joystick = stick;
    thrower->lr = line;
    thrower->rb = body;
    thrower->joint = joint;
    thrower->grabDistance = 2;
    thrower->rotSpeed = 300;
  }
  // A free ball; with `throwable` it is marked as one (the marker, or null).
  Throwable* Ball(Vector3 position, bool throwable = true) {
    engine::GameObject& go = game.world.Create("Ball");
    go.transform().SetPosition(position);
    auto& b = go.AddComponent<engine::Rigidbody>();
    b.SetUseGravity(false);
    b.SetAngularDrag(0);
    go.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
    return throwable ? &go.AddComponent<Throwable>() : nullptr;
  }
  // Frames of one physics step each, so that the torque of every frame but the latest has been
  // applied when a frame ends.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game.world.StepFrame(0.02);
  }
  void Press() {
    engine::Touch::InjectDown(kFinger, kOffStick);
    Frames(1);
  }
  void Release() {
    engine::Touch::InjectUp(kFinger);
    Frames(1);
  }

  test::CombatWorld game;
  engine::FixedJoystick* stick = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::FixedJoint* joint = nullptr;
  engine::LineRenderer* line = nullptr;
  Thrower* thrower = nullptr;
};

TEST_F(ThrowerTest, AFingerGrabsTheThrowableInReachAndLiftingItLetsTheObjectFly) {
  Throwable& ball = *Ball({1.5f, 1, 0});
  auto* ballBody = ball.GetComponent<engine::Rigidbody>();
  game.world.Step();
  Press();
  EXPECT_TRUE(thrower->throwing());
  EXPECT_EQ(thrower->grabbed(), &ball);
  EXPECT_EQ(joint->connectedBody(), ballBody);
  game.world.StepSeconds(0.5);
  // The line runs from the thrower to the swinging ball.
  EXPECT_NEAR(glm::distance(line->positions[0], Vector3(0, 1, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::distance(line->positions[1], ball.transform().position()), 0, 1e-4);
  const Vector3 swing = ballBody->velocity();
  EXPECT_GT(glm::length(swing), 0.1f);

  Release();
  EXPECT_FALSE(thrower->throwing());
  EXPECT_EQ(thrower->grabbed(), nullptr);
  EXPECT_EQ(joint->connectedBody(), nullptr);
  EXPECT_NEAR(glm::distance(line->positions[1], Vector3(0, 1, 0)), 0, 1e-4);
  // Free, the ball flies on straight (no gravity here) instead of circling.
  const Vector3 released = ballBody->velocity();
  game.world.StepSeconds(0.3);
  EXPECT_NEAR(glm::distance(ballBody->velocity(), released), 0, 0.05f);
  EXPECT_GT(glm::length(released), 0.5f * glm::length(swing));
}

TEST_F(ThrowerTest, ATouchWithNothingThrowableInReachDoesNothing) {
  Ball({4, 1, 0});                       // throwable but too far
  Ball({1, 1, 0}, /*throwable=*/false);  // near but not a throwable
  game.world.Step();
  Press();
  EXPECT_FALSE(thrower->throwing());
  EXPECT_EQ(thrower->grabbed(), nullptr);
  EXPECT_EQ(joint->connectedBody(), nullptr);
}

TEST_F(ThrowerTest, TheSpinIsHardestAlongTheForwardDirectionAndNoneAgainstIt) {
  Throwable& ball = *Ball({1.5f, 1, 0});
  auto* ballBody = ball.GetComponent<engine::Rigidbody>();
  // The stick's direction, and m = |(x, 0, y) + forward| with the thrower facing +z.
  struct Case {
    glm::vec2 stick;
    float m;
  };
  const Case cases[] = {{{0, 0}, 1.0f}, {{0, 1}, 2.0f}, {{0, -1}, 0.0f}, {{1, 0}, std::sqrt(2.0f)}};
  float atRest = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    // The same start for every case: both bodies still, the ball back in its place.
    Release();
    ballBody->SetVelocity(Vector3(0));
    ballBody->SetAngularVelocity(Vector3(0));
    ball.transform().SetPosition({1.5f, 1, 0});
    body->SetAngularVelocity(Vector3(0));
    body->transform().SetRotation(engine::IdentityRotation());
    Frames(1);
    stick->SetExternalInput(c.stick);
    Press();
    Frames(3);
    const float spin = body->angularVelocity().y;
    if (c.m == 1.0f) {
      atRest = spin;
      EXPECT_LT(atRest, 0);  // a negative turn about world up
      EXPECT_NEAR(body->angularVelocity().x, 0, 1e-4);
    }
    EXPECT_NEAR(spin, atRest * c.m, std::abs(atRest) * 0.03f + 1e-6f);
    EXPECT_NEAR(thrower->targetDir.x, c.stick.x, 1e-6);
    EXPECT_NEAR(thrower->targetDir.z, c.stick.y, 1e-6);
  }
}

}  // namespace
}  // namespace velmora::game
