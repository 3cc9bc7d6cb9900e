// The bodies of the world (bodies.cpp): gravity, forces and torques, drag, explosions, limits,
// kinematic bodies and handles that know when they are stale.
#include "engine/physics/world/physics_world.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

TEST_F(WorldTest, FreeFallFollowsGravityStepByStep) {
  const Ball ball = AddBall({0.0f, 100.0f, 0.0f});
  Run(50);
  // Semi-implicit Euler: after n steps v = n g dt, y = y0 - g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(world.Velocity(ball.body).y, -9.81f, 1e-3f);
  EXPECT_NEAR(world.BodyPosition(ball.body).y, 100.0f - 9.81f * kDt * kDt * 50 * 51 / 2, 1e-3f);
}

TEST_F(WorldTest, ForceModesChangeVelocityAtTheNextStep) {
  world.SetGravity(glm::vec3(0.0f));
  struct Case {
    ForceMode mode;
    float expected;  // dv.x for a push of 10 on a 2 kg body over one 0.02 s step
  };
  for (const Case& c :
       {Case{ForceMode::Force, 10.0f / 2.0f * kDt}, Case{ForceMode::Acceleration, 10.0f * kDt},
        Case{ForceMode::Impulse, 10.0f / 2.0f}, Case{ForceMode::VelocityChange, 10.0f}}) {
    const Ball ball = AddBall({0.0f, 0.0f, 0.0f}, 0.5f, {}, 0, 2.0f);
    world.AddForce(ball.body, {10.0f, 0.0f, 0.0f}, c.mode);
    EXPECT_EQ(world.Velocity(ball.body).x, 0.0f) << "takes effect at the step";
    world.Step(kDt);
    EXPECT_NEAR(world.Velocity(ball.body).x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    world.Step(kDt);
    EXPECT_NEAR(world.Velocity(ball.body).x, c.expected, 1e-4f) << "one push only";
    world.DestroyBody(ball.body);
    world.DestroyCollider(ball.collider);
  }
}

TEST_F(WorldTest, DragSlowsByTheReciprocalLaw) {
  world.SetGravity(glm::vec3(0.0f));
  const Ball ball = AddBall({0.0f, 0.0f, 0.0f});
  world.SetDrag(ball.body, 5.0f);
  world.SetVelocity(ball.body, {10.0f, 0.0f, 0.0f});
  Run(10);
  EXPECT_NEAR(world.Velocity(ball.body).x, 10.0f * std::pow(1.0f / (1.0f + kDt * 5.0f), 10.0f),
              1e-3f);
}

TEST_F(WorldTest, ExplosionFallsOffLinearlyWithDistanceToTheSurface) {
  world.SetGravity(glm::vec3(0.0f));
  // Balls of radius 0.5 whose surfaces lie 0, 2.5, 5 and 7.5 m from an explosion of radius 10; one
  // beyond the radius.
  const float surfaces[] = {0.0f, 2.5f, 5.0f, 7.5f, 10.5f};
  std::vector<Ball> balls;
  for (float d : surfaces) balls.push_back(AddBall({d + 0.5f, 0.0f, 20.0f * balls.size()}, 0.5f));
  for (size_t i = 0; i < balls.size(); ++i)
    world.AddExplosionForce(balls[i].body, 100.0f, {0.0f, 0.0f, 20.0f * i}, 10.0f, 0.0f,
                            ForceMode::Impulse);
  world.Step(kDt);
  for (size_t i = 0; i < balls.size(); ++i) {
    const glm::vec3 v = world.Velocity(balls[i].body);
    const float expected = surfaces[i] > 10.0f ? 0.0f : 100.0f * (1.0f - surfaces[i] / 10.0f);
    EXPECT_NEAR(v.x, expected, 0.05f) << surfaces[i];  // away from the centre, mass 1
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
    // Pushed at the surface point straight through the centre: no spin.
    EXPECT_NEAR(glm::length(world.AngularVelocity(balls[i].body)), 0.0f, 1e-3f);
  }
}

TEST_F(WorldTest, ExplosionUpwardsModifierLiftsAndZeroRadiusReachesEverywhere) {
  world.SetGravity(glm::vec3(0.0f));
  const Ball lifted = AddBall({3.0f, 0.0f, 0.0f});
  world.AddExplosionForce(lifted.body, 10.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 2.5f,
                          ForceMode::VelocityChange);
  world.Step(kDt);
  const glm::vec3 v = world.Velocity(lifted.body);
  // Direction from (0, -2.5, 0) to the closest surface point (2.5, 0, 0): 45 degrees up, full
  // force.
  EXPECT_NEAR(v.x, 10.0f * std::sqrt(0.5f), 0.05f);
  EXPECT_NEAR(v.y, 10.0f * std::sqrt(0.5f), 0.05f);
  // Pushed off-centre (the force passes above the centre), so it spins as well.
  EXPECT_GT(glm::length(world.AngularVelocity(lifted.body)), 0.1f);

  // An explosion inside a body pushes it from the centre of mass outwards.
  const Ball inside = AddBall({0.0f, 0.0f, 10.0f}, 1.0f);
  world.AddExplosionForce(inside.body, 4.0f, {0.0f, 0.0f, 10.4f}, 5.0f, 0.0f,
                          ForceMode::VelocityChange);
  world.Step(kDt);
  EXPECT_NEAR(world.Velocity(inside.body).z, -4.0f, 0.05f);
}

TEST_F(WorldTest, ExplosionOnABodyWithoutCollidersUsesItsPosition) {
  world.SetGravity(glm::vec3(0.0f));
  BodyDef def;
  def.position = {0.0f, 0.0f, 4.0f};
  const BodyHandle piece = world.CreateBody(def);
  world.AddExplosionForce(piece, 10.0f, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, ForceMode::VelocityChange);
  world.Step(kDt);
  EXPECT_NEAR(world.Velocity(piece).z, 5.0f, 1e-3f);
}

TEST_F(WorldTest, RelativeTorqueTurnsAboutTheBodysOwnAxis) {
  world.SetGravity(glm::vec3(0.0f));
  const Ball ball = AddBall({0.0f, 0.0f, 0.0f});
  // Turned 90 degrees about y: its local x is world -z.
  world.SetBodyPose(ball.body, glm::vec3(0.0f),
                    glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  world.AddRelativeTorque(ball.body, {1.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
  world.Step(kDt);
  const glm::vec3 w = world.AngularVelocity(ball.body);
  EXPECT_NEAR(w.x, 0.0f, 1e-4f);
  EXPECT_NEAR(w.z, -1.0f, 1e-4f);
}

TEST_F(WorldTest, SpinIsClampedToTheMaximumAngularVelocity) {
  world.SetGravity(glm::vec3(0.0f));
  const Ball ball = AddBall({0.0f, 0.0f, 0.0f});
  world.AddTorque(ball.body, {0.0f, 100.0f, 0.0f}, ForceMode::VelocityChange);
  world.Step(kDt);
  EXPECT_NEAR(glm::length(world.AngularVelocity(ball.body)), 7.0f, 1e-3f);
}

TEST_F(WorldTest, FrozenRotationIgnoresTorqueAndFrozenAxisStaysPut) {
  world.SetGravity(glm::vec3(0.0f, -9.81f, 0.0f));
  const Ball ball = AddBall({0.0f, 5.0f, 0.0f});
  world.SetConstraints(ball.body, kFreezeRotation | kFreezePositionY);
  world.AddTorque(ball.body, {5.0f, 5.0f, 5.0f}, ForceMode::VelocityChange);
  world.AddForce(ball.body, {1.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
  Run(10);
  EXPECT_EQ(world.AngularVelocity(ball.body), glm::vec3(0.0f));
  EXPECT_NEAR(world.BodyPosition(ball.body).y, 5.0f, 1e-4f);
  EXPECT_NEAR(world.BodyPosition(ball.body).x, 10 * kDt, 1e-4f);
}

TEST_F(WorldTest, KinematicBodyFollowsMovesAndPushesDynamicBodies) {
  AddFloor();
  BodyDef def;
  def.isKinematic = true;
  def.position = {-3.0f, 0.5f, 0.0f};
  const BodyHandle pusher = world.CreateBody(def);
  ColliderDef col;
  col.shape = Box({1.0f, 1.0f, 1.0f});
  col.position = def.position;
  col.body = pusher;
  world.CreateCollider(col);
  const Ball ball = AddBall({0.0f, 0.5f, 0.0f});
  for (int i = 1; i <= 100; ++i) {
    world.MoveBodyPosition(pusher, {-3.0f + 0.05f * i, 0.5f, 0.0f});
    world.Step(kDt);
  }
  EXPECT_NEAR(world.BodyPosition(pusher).x, 2.0f, 1e-4f);
  EXPECT_NEAR(world.BodyPosition(pusher).y, 0.5f, 1e-4f);  // no gravity, no push-back
  EXPECT_GT(world.BodyPosition(ball.body).x, 2.4f);        // shoved ahead of the box
}

TEST_F(WorldTest, StaleHandlesAreRejectedAndSlotsReused) {
  const Ball ball = AddBall({0.0f, 0.0f, 0.0f});
  world.DestroyBody(ball.body);
  EXPECT_FALSE(world.IsValid(ball.body));
  // Its collider stays, now static.
  EXPECT_TRUE(world.IsValid(ball.collider));
  EXPECT_FALSE(world.ColliderBody(ball.collider).IsSet());
  world.DestroyCollider(ball.collider);
  EXPECT_FALSE(world.IsValid(ball.collider));
  const Ball again = AddBall({0.0f, 0.0f, 0.0f});
  EXPECT_EQ(again.body.index, ball.body.index);
  EXPECT_NE(again.body, ball.body);
  EXPECT_FALSE(world.IsValid(ball.body));
  EXPECT_EQ(world.BodyCount(), 1);
  EXPECT_EQ(world.ColliderCount(), 1);
}

TEST_F(WorldTest, KinematicSwitchKeepsPoseAndStopsSimulation) {
  const Ball ball = AddBall({0.0f, 5.0f, 0.0f});
  Run(10);
  const float y = world.BodyPosition(ball.body).y;
  world.SetKinematic(ball.body, true);
  Run(10);
  EXPECT_FLOAT_EQ(world.BodyPosition(ball.body).y, y);
  world.AddForce(ball.body, {0.0f, 100.0f, 0.0f}, ForceMode::VelocityChange);  // ignored
  world.SetKinematic(ball.body, false);
  Run(1);
  EXPECT_LT(world.Velocity(ball.body).y, 0.0f);
}

// A body's id outlives the body: using it afterwards is a programmer error that must stop the
// program in every build, even when a new body has taken the freed slot.
TEST(PhysicsWorldDeathTest, ADeadBodyIdIsRefusedEvenAfterItsSlotIsReused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PhysicsWorld world;
  const BodyHandle dead = world.CreateBody(BodyDef{});
  world.DestroyBody(dead);
  const BodyHandle alive = world.CreateBody(BodyDef{});
  EXPECT_EQ(world.Velocity(alive), glm::vec3(0.0f));
  EXPECT_DEATH(world.Velocity(dead), "stale or unset body handle");
  EXPECT_DEATH(world.DestroyBody(dead), "stale body handle");
}

}  // namespace
}  // namespace velmora::engine::world_tests
