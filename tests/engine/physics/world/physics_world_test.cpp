#include "engine/physics/world/physics_world.h"

#include "engine/physics/world/internal/collision_shape.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace velmora::engine {
namespace {

constexpr float kDt = 1.0f / 50.0f;

ShapeDef Box(glm::vec3 size) {
  ShapeDef s;
  s.type = ShapeType::Box;
  s.size = size;
  return s;
}
ShapeDef Sphere(float radius) {
  ShapeDef s;
  s.type = ShapeType::Sphere;
  s.radius = radius;
  return s;
}

// A dynamic 1 m box at `at`, upright.
BodyHandle AddCube(PhysicsWorld& world, glm::vec3 at) {
  BodyDef body;
  body.position = at;
  ColliderDef col;
  col.shape = Box({1.0f, 1.0f, 1.0f});
  col.position = at;
  col.body = world.CreateBody(body);
  world.CreateCollider(col);
  return col.body;
}

class WorldTest : public ::testing::Test {
 protected:
  PhysicsWorld world;

  // A 40 m square floor whose top face is y = 0.
  ColliderHandle AddFloor(PhysicMaterialProperties material = {}, int layer = 0) {
    ColliderDef def;
    def.shape = Box({40.0f, 1.0f, 40.0f});
    def.position = {0.0f, -0.5f, 0.0f};
    def.material = material;
    def.layer = layer;
    return world.CreateCollider(def);
  }
  // Four walls 0.2 m thick standing on the floor, their middles `offset` from the origin.
  void AddPen(float offset, float height) {
    for (int side = 0; side < 4; ++side) {
      ColliderDef wall;
      const bool alongX = side < 2;
      const float length = 2.0f * offset + 0.2f;
      wall.shape = Box(alongX ? glm::vec3(length, height, 0.2f) : glm::vec3(0.2f, height, length));
      const float at = (side % 2 == 0 ? 1.0f : -1.0f) * offset;
      wall.position =
          alongX ? glm::vec3(0.0f, 0.5f * height, at) : glm::vec3(at, 0.5f * height, 0.0f);
      world.CreateCollider(wall);
    }
  }
  struct Ball {
    BodyHandle body;
    ColliderHandle collider;
  };
  Ball AddBall(glm::vec3 position, float radius = 0.5f, PhysicMaterialProperties material = {},
               int layer = 0, float mass = 1.0f) {
    BodyDef body;
    body.position = position;
    body.mass = mass;
    body.angularDrag = 0.0f;
    Ball ball;
    ball.body = world.CreateBody(body);
    ColliderDef col;
    col.shape = Sphere(radius);
    col.position = position;
    col.body = ball.body;
    col.material = material;
    col.layer = layer;
    ball.collider = world.CreateCollider(col);
    return ball;
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) world.Step(kDt);
  }
  // Steps until `pred` holds or `limit` steps passed; returns the steps taken.
  template <typename Pred>
  int RunUntil(Pred pred, int limit) {
    for (int i = 1; i <= limit; ++i) {
      world.Step(kDt);
      if (pred()) return i;
    }
    return -1;
  }
  int CountBegins(ColliderHandle a, ColliderHandle b, bool trigger) {
    int n = 0;
    for (const ContactBegin& c : world.ContactBegins())
      if (((c.a == a && c.b == b) || (c.a == b && c.b == a)) && c.trigger == trigger) ++n;
    return n;
  }
};

TEST_F(WorldTest, FreeFallFollowsGravityStepByStep) {
  const Ball ball = AddBall({0.0f, 100.0f, 0.0f});
  Run(50);
  // Semi-implicit Euler: after n steps v = n g dt, y = y0 - g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(world.Velocity(ball.body).y, -9.81f, 1e-3f);
  EXPECT_NEAR(world.BodyPosition(ball.body).y, 100.0f - 9.81f * kDt * kDt * 50 * 51 / 2, 1e-3f);
}

TEST_F(WorldTest, BallBouncesBackToItsHeightOnlyWhenBouncy) {
  struct Case {
    float bounciness;
    float minPeak, maxPeak;
  };
  for (const Case& c : {Case{1.0f, 2.5f, 3.3f}, Case{0.0f, 0.0f, 0.55f}}) {
    PhysicsWorld fresh;
    PhysicMaterialProperties material;
    material.bounciness = c.bounciness;
    ColliderDef floor;
    floor.shape = Box({40.0f, 1.0f, 40.0f});
    floor.position = {0.0f, -0.5f, 0.0f};
    floor.material = material;
    fresh.CreateCollider(floor);
    BodyDef def;
    def.position = {0.0f, 3.0f, 0.0f};
    const BodyHandle body = fresh.CreateBody(def);
    ColliderDef col;
    col.shape = Sphere(0.5f);
    col.position = def.position;
    col.body = body;
    col.material = material;
    fresh.CreateCollider(col);
    bool bounced = false;
    float peak = 0.0f;
    for (int i = 0; i < 150; ++i) {
      fresh.Step(kDt);
      const float vy = fresh.Velocity(body).y;
      if (vy > 0.5f) bounced = true;
      if (bounced) peak = std::max(peak, fresh.BodyPosition(body).y);
    }
    EXPECT_EQ(bounced, c.bounciness > 0.5f) << c.bounciness;
    if (bounced) {
      EXPECT_GE(peak, c.minPeak) << c.bounciness;
      EXPECT_LE(peak, c.maxPeak) << c.bounciness;
    } else {
      // Came to rest on the floor, not in it.
      EXPECT_NEAR(fresh.BodyPosition(body).y, 0.5f, 0.05f);
    }
  }
}

TEST_F(WorldTest, CollisionBeginsOnceWithNormalImpactAndSolverVelocity) {
  PhysicMaterialProperties bouncy;
  bouncy.bounciness = 1.0f;
  const ColliderHandle floor = AddFloor(bouncy);
  const Ball ball = AddBall({0.0f, 2.0f, 0.0f}, 0.5f, bouncy);
  int begins = 0;
  for (int i = 0; i < 40; ++i) {  // one fall and the bounce up, no second landing
    world.Step(kDt);
    for (const ContactBegin& c : world.ContactBegins()) {
      ASSERT_FALSE(c.trigger);
      ++begins;
      ASSERT_FALSE(c.points.empty());
      const bool ballIsA = c.a == ball.collider;
      EXPECT_EQ(ballIsA ? c.b : c.a, floor);
      // The normal points out of b towards a.
      const glm::vec3 towardsBall = ballIsA ? c.points[0].normal : -c.points[0].normal;
      EXPECT_NEAR(towardsBall.y, 1.0f, 1e-3f);
      EXPECT_NEAR(c.points[0].point.y, 0.0f, 0.05f);
      const glm::vec3 impact = ballIsA ? c.impactVelocityA : c.impactVelocityB;
      EXPECT_LT(impact.y, -4.0f);  // met the floor falling from ~1.5 m
      EXPECT_EQ(ballIsA ? c.impactVelocityB : c.impactVelocityA, glm::vec3(0.0f));
      // Read during the report, the body already moves up again.
      EXPECT_GT(world.Velocity(ball.body).y, 3.0f);
    }
  }
  EXPECT_EQ(begins, 1);
}

TEST_F(WorldTest, RestingContactBeginsOnceAndTheBodyFallsAsleep) {
  const ColliderHandle floor = AddFloor();
  BodyDef def;
  def.position = {0.0f, 0.52f, 0.0f};
  const BodyHandle box = world.CreateBody(def);
  ColliderDef col;
  col.shape = Box({1.0f, 1.0f, 1.0f});
  col.position = def.position;
  col.body = box;
  const ColliderHandle boxCollider = world.CreateCollider(col);
  int begins = 0;
  for (int i = 0; i < 400; ++i) {
    world.Step(kDt);
    begins += CountBegins(floor, boxCollider, false);
  }
  EXPECT_EQ(begins, 1);
  EXPECT_TRUE(world.IsSleeping(box));
  EXPECT_NEAR(world.BodyPosition(box).y, 0.5f, 0.03f);
  // A push wakes it; the contact that never ended does not begin again.
  world.AddForce(box, {0.0f, 0.0f, 50.0f}, ForceMode::Impulse);
  for (int i = 0; i < 20; ++i) {
    world.Step(kDt);
    begins += CountBegins(floor, boxCollider, false);
  }
  EXPECT_FALSE(world.IsSleeping(box));
  EXPECT_EQ(begins, 1);
}

TEST_F(WorldTest, TriggerEntryIsReportedOncePerEntry) {
  ColliderDef trigger;
  trigger.shape = Box({4.0f, 0.5f, 4.0f});
  trigger.position = {0.0f, 5.0f, 0.0f};
  trigger.isTrigger = true;
  const ColliderHandle zone = world.CreateCollider(trigger);
  const Ball ball = AddBall({0.0f, 8.0f, 0.0f});
  int entries = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step(kDt);
    entries += CountBegins(zone, ball.collider, true);
    EXPECT_EQ(CountBegins(zone, ball.collider, false), 0);
  }
  EXPECT_EQ(entries, 1);
  EXPECT_LT(world.BodyPosition(ball.body).y, 3.0f);  // fell through: no response
  // Thrown back up through it: a second entry.
  world.SetBodyPose(ball.body, {0.0f, 3.0f, 0.0f}, glm::quat(1, 0, 0, 0));
  world.SetVelocity(ball.body, {0.0f, 12.0f, 0.0f});
  for (int i = 0; i < 30; ++i) {
    world.Step(kDt);
    entries += CountBegins(zone, ball.collider, true);
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(WorldTest, EachTouchEndsOnceWhenThePairComesApart) {
  ColliderDef trigger;
  trigger.shape = Box({4.0f, 0.5f, 4.0f});
  trigger.position = {0.0f, 5.0f, 0.0f};
  trigger.isTrigger = true;
  const ColliderHandle zone = world.CreateCollider(trigger);
  const ColliderHandle floor = AddFloor();
  const Ball ball = AddBall({0.0f, 8.0f, 0.0f});
  // Step by step: +1 for a begin, -1 for an end of each pair; the running sum is whether it
  // touches, and must never leave 0..1.
  struct Track {
    ColliderHandle other;
    bool trigger;
    int touching = 0, begins = 0, ends = 0;
  };
  Track tracks[] = {{zone, true}, {floor, false}};
  for (int i = 0; i < 150; ++i) {
    world.Step(kDt);
    for (Track& track : tracks) {
      const int begins = CountBegins(track.other, ball.collider, track.trigger);
      int ends = 0;
      for (const ContactEnd& e : world.ContactEnds()) {
        if ((e.a == track.other && e.b == ball.collider) ||
            (e.b == track.other && e.a == ball.collider)) {
          EXPECT_EQ(e.trigger, track.trigger);
          EXPECT_LT(e.a, e.b);
          ++ends;
        }
      }
      track.touching += begins - ends;
      track.begins += begins;
      track.ends += ends;
      ASSERT_GE(track.touching, 0) << "an end without a begin at step " << i;
      ASSERT_LE(track.touching, 1) << "two begins without an end at step " << i;
    }
  }
  // Through the zone once; onto the floor to stay.
  EXPECT_EQ(tracks[0].begins, 1);
  EXPECT_EQ(tracks[0].ends, 1);
  EXPECT_EQ(tracks[1].begins, 1);
  EXPECT_EQ(tracks[1].ends, 0);
  // The resting pair is the ball's only one; destroying the floor drops it without a report.
  const std::vector<ContactEnd> pairs = world.TouchingPairs(ball.collider);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].a == floor ? pairs[0].b : pairs[0].a, ball.collider);
  EXPECT_FALSE(pairs[0].trigger);
  EXPECT_EQ(world.TouchingPairs(zone).size(), 0u);
  world.DestroyCollider(floor);
  EXPECT_TRUE(world.TouchingPairs(ball.collider).empty());
  world.Step(kDt);
  EXPECT_TRUE(world.ContactEnds().empty());
}

TEST_F(WorldTest, SolidAndTriggerOnOneBodyGiveBothEntriesAgainstOneTarget) {
  const ColliderHandle floor = AddFloor();
  const Ball ball = AddBall({0.0f, 1.0f, 0.0f});
  ColliderDef sensor;
  sensor.shape = Sphere(0.8f);
  sensor.position = {0.0f, 1.0f, 0.0f};
  sensor.body = ball.body;
  sensor.isTrigger = true;
  const ColliderHandle sensorCollider = world.CreateCollider(sensor);
  int solid = 0, trig = 0, own = 0;
  for (int i = 0; i < 60; ++i) {
    world.Step(kDt);
    solid += CountBegins(floor, ball.collider, false);
    trig += CountBegins(floor, sensorCollider, true);
    own += CountBegins(ball.collider, sensorCollider, true) +
           CountBegins(ball.collider, sensorCollider, false);
  }
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(trig, 1);
  EXPECT_EQ(own, 0);  // colliders of one body never touch
}

TEST_F(WorldTest, StaticAndKinematicPairsWithoutTriggersReportNothing) {
  ColliderDef zone;
  zone.shape = Box({2.0f, 2.0f, 2.0f});
  zone.isTrigger = true;
  world.CreateCollider(zone);  // static trigger
  ColliderDef wall;
  wall.shape = Box({1.0f, 1.0f, 1.0f});
  world.CreateCollider(wall);  // static solid inside it: no body, no report
  BodyDef def;
  def.isKinematic = true;
  def.position = {3.0f, 0.0f, 0.0f};
  const BodyHandle mover = world.CreateBody(def);
  ColliderDef col;
  col.shape = Box({1.0f, 1.0f, 1.0f});
  col.position = def.position;
  col.body = mover;
  const ColliderHandle moverCollider = world.CreateCollider(col);
  int reports = 0, triggerEntries = 0;
  for (int i = 0; i < 30; ++i) {
    world.MoveBodyPosition(mover, {3.0f - 0.1f * (i + 1), 0.0f, 0.0f});
    world.Step(kDt);
    for (const ContactBegin& c : world.ContactBegins()) {
      ++reports;
      if (c.trigger && (c.a == moverCollider || c.b == moverCollider)) ++triggerEntries;
    }
  }
  // The kinematic box enters the static trigger (reported) and the static wall (not reported).
  EXPECT_EQ(triggerEntries, 1);
  EXPECT_EQ(reports, 1);
}

TEST_F(WorldTest, IgnoredLayersPassThroughEachOther) {
  AddFloor({}, 8);
  const Ball onDefault = AddBall({0.0f, 2.0f, 0.0f}, 0.5f, {}, 0);
  const Ball onPieces = AddBall({3.0f, 2.0f, 0.0f}, 0.5f, {}, 9);
  world.IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(world.GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(world.GetIgnoreLayerCollision(8, 0));
  Run(100);
  EXPECT_NEAR(world.BodyPosition(onDefault.body).y, 0.5f, 0.05f);
  EXPECT_LT(world.BodyPosition(onPieces.body).y, -5.0f);
  // Turning the pair back on applies to pairs that already overlap in the broadphase.
  world.IgnoreLayerCollision(8, 9, false);
  world.SetBodyPose(onPieces.body, {3.0f, 2.0f, 0.0f}, glm::quat(1, 0, 0, 0));
  world.SetVelocity(onPieces.body, glm::vec3(0.0f));
  Run(100);
  EXPECT_NEAR(world.BodyPosition(onPieces.body).y, 0.5f, 0.05f);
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

TEST_F(WorldTest, CentreOfMassOfAnOffsetHullIsItsCentroid) {
  world.SetGravity(glm::vec3(0.0f));
  // A cube of hull points centred 2 m off the object's pivot, as a cut piece is.
  ShapeDef hull;
  hull.type = ShapeType::ConvexHull;
  for (float x : {1.5f, 2.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f}) hull.points.push_back({x, y, z});
  BodyDef def;
  const BodyHandle body = world.CreateBody(def);
  ColliderDef col;
  col.shape = hull;
  col.body = body;
  world.CreateCollider(col);
  EXPECT_NEAR(world.WorldCenterOfMass(body).x, 2.0f, 1e-4f);
  EXPECT_NEAR(glm::length(world.BodyPosition(body)), 0.0f, 1e-5f) << "the pivot stays where it was";
  // Spinning about the centroid: the centroid stays, the pivot circles it.
  world.SetAngularVelocity(body, {0.0f, 3.0f, 0.0f});
  Run(25);
  EXPECT_NEAR(world.WorldCenterOfMass(body).x, 2.0f, 1e-3f);
  EXPECT_NEAR(glm::length(world.BodyPosition(body) - world.WorldCenterOfMass(body)), 2.0f, 1e-3f);
}

TEST_F(WorldTest, DenseHullsAreSimplifiedToAFewDozenVertices) {
  ShapeDef cloud;
  cloud.type = ShapeType::ConvexHull;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 40; ++j) {
      const float theta = 3.14159265f * (j + 0.5f) / 40.0f, phi = 6.2831853f * i / 60.0f;
      cloud.points.push_back(
          {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
    }
  ColliderDef col;
  col.shape = cloud;
  const ColliderHandle sphere = world.CreateCollider(col);
  EXPECT_LE(world.HullVertexCount(sphere), detail::kMaxHullVertices);
  EXPECT_GE(world.HullVertexCount(sphere), detail::kMaxHullVertices / 2);
  // Still close to the unit sphere it approximates.
  const auto hit = world.Raycast({5.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 1.0f, 0.2f);
}

TEST_F(WorldTest, DegenerateHullsStillMakeAColliderAndDoNotCrash) {
  std::vector<ColliderHandle> colliders;
  for (const std::vector<glm::vec3>& points :
       {std::vector<glm::vec3>{}, std::vector<glm::vec3>{{1, 1, 1}},
        std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}},
        std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}}) {
    BodyDef def;
    def.position = {0.0f, 2.0f, 0.0f};
    const BodyHandle body = world.CreateBody(def);
    ColliderDef col;
    col.shape.type = ShapeType::ConvexHull;
    col.shape.points = points;
    col.position = def.position;
    col.body = body;
    colliders.push_back(world.CreateCollider(col));
    EXPECT_TRUE(world.IsValid(colliders.back()));
  }
  AddFloor();
  // They fall onto the floor and stay on it: a point, a segment and a flat square have no faces
  // of their own to rest on.
  Run(150);
  for (size_t i = 0; i < colliders.size(); ++i) {
    const glm::vec3 at = world.ColliderPosition(colliders[i]);
    const float lowest = world.ClosestPoint(colliders[i], {at.x, -100.0f, at.z}).y;
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << i;
    EXPECT_GT(lowest, -0.05f) << i;  // not through the floor
    EXPECT_LT(lowest, 0.1f) << i;    // nor held or thrown above it
  }
}

// A rough cut piece: a cloud over half an ellipsoid with its flat face on the object's pivot.
ShapeDef PieceShape(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.15f, 0.3f);
  const glm::vec3 radii(size(rng), size(rng), size(rng));
  ShapeDef s;
  s.type = ShapeType::ConvexHull;
  while (s.points.size() < 200) {
    const glm::vec3 p(unit(rng), std::abs(unit(rng)), unit(rng));
    if (glm::length(p) > 1e-3f) s.points.push_back(p / glm::length(p) * radii);
  }
  for (int i = 0; i < 12; ++i) {
    const float a = 6.2831853f * i / 12.0f;
    s.points.push_back({std::cos(a) * radii.x, 0.0f, std::sin(a) * radii.z});
  }
  return s;
}

// Pieces dropped in layers into a walled pen, as after a chain of cuts: they land, come to rest on
// the floor without sinking into it or being flung out, and fall asleep; while they rest, their
// contacts are carried over instead of being recomputed.
TEST_F(WorldTest, DroppedPiecesComeToRestOnTheFloorAndSleep) {
  AddFloor();
  AddPen(1.1f, 2.0f);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  std::vector<ColliderHandle> pieces;
  for (int i = 0; i < 48; ++i) {
    const int layer = i / 16, cell = i % 16;
    BodyDef body;
    body.position = {-0.75f + 0.5f * (cell % 4), 0.4f + 0.6f * layer, -0.75f + 0.5f * (cell / 4)};
    body.rotation = glm::angleAxis(angle(rng), glm::normalize(glm::vec3(0.4f, 1.0f, -0.3f)));
    ColliderDef col;
    col.shape = PieceShape(rng);
    col.position = body.position;
    col.rotation = body.rotation;
    col.body = world.CreateBody(body);
    pieces.push_back(world.CreateCollider(col));
  }
  // The lowest point of a piece's surface: the point closest to one far below it.
  auto lowest = [&](ColliderHandle c) {
    const glm::vec3 at = world.ColliderPosition(c);
    return world.ClosestPoint(c, {at.x, -100.0f, at.z}).y;
  };
  float deepest = 0.0f;
  int carried = 0;
  const int steps = RunUntil(
      [&] {
        for (ColliderHandle c : pieces) deepest = std::min(deepest, lowest(c));
        carried = std::max(carried, world.Stats().carriedPairs);
        return world.AwakeBodyCount() == 0;
      },
      500);
  ASSERT_GT(steps, 0) << "the pile never fell asleep";
  EXPECT_LT(steps * kDt, 6.0f);
  EXPECT_GT(deepest, -0.2f) << "a landing piece went through the floor";
  EXPECT_GT(carried, 0);
  for (ColliderHandle c : pieces) {
    const glm::vec3 at = world.ColliderPosition(c);
    EXPECT_GT(lowest(c), -0.01f) << "a resting piece sank into the floor";
    EXPECT_LT(std::max(std::abs(at.x), std::abs(at.z)), 1.0f) << "a piece left the pen";
    EXPECT_LT(at.y, 2.0f);
  }
}

// A unit cube cut by a plane through its middle: the corners on the back side of the plane and
// the points where the plane crosses the edges, as a mesh cutter leaves a piece.
ShapeDef HalfCube(glm::vec3 cutNormal) {
  ShapeDef s;
  s.type = ShapeType::ConvexHull;
  const glm::vec3 n = glm::normalize(cutNormal);
  auto corner = [](int i) {
    return glm::vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  };
  for (int i = 0; i < 8; ++i)
    if (glm::dot(n, corner(i)) <= 0.0f) s.points.push_back(corner(i));
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4}) {
      if (i & bit) continue;  // each edge once, from its lower corner
      const glm::vec3 p = corner(i), q = corner(i | bit);
      const float dp = glm::dot(n, p), dq = glm::dot(n, q);
      if ((dp < 0.0f) != (dq < 0.0f)) s.points.push_back(p + (q - p) * (dp / (dp - dq)));
    }
  return s;
}

// A cube hull placed 5 mm above the floor in three poses: lying on a face it touches with the
// four corners of that face in one test, on an edge with the edge's two ends, on a corner with the
// corner alone.
TEST_F(WorldTest, FaceOnContactsGetTheirWholePatchInOneTest) {
  ShapeDef cube;
  cube.type = ShapeType::ConvexHull;
  for (int i = 0; i < 8; ++i)
    cube.points.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  struct Case {
    const char* name;
    glm::quat rotation;
    float lowest;  // of the cube's corners below its centre (m)
    size_t points;
  };
  const float edgeTurn = glm::radians(45.0f);
  // A main diagonal straight down: (1, 1, 1) turned onto (0, -1, 0).
  const glm::vec3 diagonal = glm::normalize(glm::vec3(1.0f)), down(0.0f, -1.0f, 0.0f);
  const glm::quat cornerDown = glm::angleAxis(std::acos(glm::dot(diagonal, down)),
                                              glm::normalize(glm::cross(diagonal, down)));
  const Case cases[] = {
      {"face", glm::quat(1, 0, 0, 0), 0.5f, 4},
      {"edge", glm::angleAxis(edgeTurn, glm::vec3(0, 0, 1)), 0.5f * std::sqrt(2.0f), 2},
      {"corner", cornerDown, 0.5f * std::sqrt(3.0f), 1},
  };
  for (const Case& c : cases) {
    PhysicsWorld fresh;
    ColliderDef floor;
    floor.shape = Box({40.0f, 1.0f, 40.0f});
    floor.position = {0.0f, -0.5f, 0.0f};
    const ColliderHandle floorCollider = fresh.CreateCollider(floor);
    BodyDef def;
    def.position = {0.0f, c.lowest + detail::kShapeMargin + 0.005f, 0.0f};
    def.rotation = c.rotation;
    ColliderDef col;
    col.shape = cube;
    col.position = def.position;
    col.rotation = def.rotation;
    col.body = fresh.CreateBody(def);
    const ColliderHandle cubeCollider = fresh.CreateCollider(col);
    fresh.Step(kDt);
    const ContactBegin* begin = nullptr;
    for (const ContactBegin& b : fresh.ContactBegins())
      if ((b.a == floorCollider && b.b == cubeCollider) ||
          (b.a == cubeCollider && b.b == floorCollider))
        begin = &b;
    ASSERT_NE(begin, nullptr) << c.name;
    EXPECT_EQ(begin->points.size(), c.points) << c.name;
    for (const WorldContactPoint& p : begin->points) {
      EXPECT_NEAR(p.point.y, 0.0f, 0.03f) << c.name;  // on the floor, give or take the margins
      EXPECT_NEAR(std::abs(p.normal.y), 1.0f, 1e-3f) << c.name;
    }
  }
}

// Cube halves (flat faces and sharp edges, unlike the rounded pieces above) dropped in layers
// into a pen, four deep: their stacks settle and the whole pile falls asleep.
TEST_F(WorldTest, StackedCubeHalvesSettleAndFallAsleep) {
  AddFloor();
  AddPen(2.1f, 3.0f);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 64; ++i) {
    const int layer = i / 16, cell = i % 16;
    BodyDef body;
    body.position = {-1.5f + 1.0f * (cell % 4), 0.6f + 1.1f * layer, -1.5f + 1.0f * (cell / 4)};
    body.rotation =
        glm::angleAxis(3.0f * unit(rng), glm::normalize(glm::vec3(unit(rng), 1, unit(rng))));
    ColliderDef col;
    col.shape = HalfCube({0.3f * unit(rng), 1.0f, 0.3f * unit(rng)});
    col.position = body.position;
    col.rotation = body.rotation;
    col.body = world.CreateBody(body);
    world.CreateCollider(col);
  }
  const int steps = RunUntil([&] { return world.AwakeBodyCount() == 0; }, 1000);
  ASSERT_GT(steps, 0) << "the pile never fell asleep (" << world.AwakeBodyCount()
                      << " awake after 20 s)";
  EXPECT_LT(steps * kDt, 10.0f);
}

// A row of boxes side by side on the floor, each touching the next, asleep as one resting group.
// A box dropped on one end wakes what it moves, not the whole row; nothing sinks into the sleeping
// boxes that held the woken ones up; and the row is asleep again soon after.
TEST_F(WorldTest, ALandingBoxWakesWhatItReachesNotTheWholeRow) {
  AddFloor();
  std::vector<BodyHandle> row;
  // 1 m boxes at 1 m spacing: touching.
  for (int i = 0; i < 24; ++i) row.push_back(AddCube(world, {-11.5f + 1.0f * i, 0.5f, 0.0f}));
  ASSERT_GT(RunUntil([&] { return world.AwakeBodyCount() == 0; }, 500), 0);
  ASSERT_GT(world.Stats().touchingPairs, 20);  // the row touches along its length

  const BodyHandle dropped = AddCube(world, {-11.5f, 2.5f, 0.0f});
  int mostAwake = 0, mostVisited = 0;
  std::vector<bool> everAwake(row.size(), false);
  const int steps = RunUntil(
      [&] {
        mostAwake = std::max(mostAwake, world.AwakeBodyCount());
        mostVisited = std::max(mostVisited, world.Stats().visitedPairs);
        for (size_t i = 0; i < row.size(); ++i)
          if (!world.IsSleeping(row[i])) everAwake[i] = true;
        return world.AwakeBodyCount() == 0;
      },
      500);
  ASSERT_GT(steps, 0) << "the row never fell asleep again";
  EXPECT_LT(steps * kDt, 4.0f);
  EXPECT_TRUE(everAwake.front());  // the box it landed on
  const int woken = static_cast<int>(std::count(everAwake.begin(), everAwake.end(), true));
  EXPECT_LE(woken, 6) << "a landing box woke " << woken << " of " << row.size();
  EXPECT_LE(mostAwake, 7);
  // The near phase looked at the woken boxes' pairs, not at the row's.
  EXPECT_GT(mostVisited, 0);
  EXPECT_LT(mostVisited, world.Stats().broadphasePairs / 2);
  for (BodyHandle b : row) EXPECT_NEAR(world.BodyPosition(b).y, 0.5f, 0.03f);
  EXPECT_NEAR(world.BodyPosition(dropped).y, 1.5f, 0.05f);  // came to rest on the first box
}

// A stack of four asleep; a box dropped on top wakes the top of the stack only. The woken boxes
// rest on the sleeping one below them as on the ground: none sinks into it.
TEST_F(WorldTest, WokenBoxesRestOnTheSleepingOnesBelow) {
  AddFloor();
  std::vector<BodyHandle> stack;
  for (int i = 0; i < 4; ++i) stack.push_back(AddCube(world, {0.0f, 0.5f + 1.0f * i, 0.0f}));
  ASSERT_GT(RunUntil([&] { return world.AwakeBodyCount() == 0; }, 500), 0);
  const BodyHandle dropped = AddCube(world, {0.0f, 4.53f, 0.0f});  // set down gently
  bool bottomWoke = false;
  const int steps = RunUntil(
      [&] {
        bottomWoke = bottomWoke || !world.IsSleeping(stack[0]);
        return world.AwakeBodyCount() == 0;
      },
      500);
  ASSERT_GT(steps, 0) << "the stack never fell asleep again";
  EXPECT_FALSE(bottomWoke);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(world.BodyPosition(stack[i]).y, 0.5f + 1.0f * i, 0.03f) << "box " << i;
  EXPECT_NEAR(world.BodyPosition(dropped).y, 4.5f, 0.05f);
}

// A box asleep on another; the lower one is knocked out from under it. A body resting on a body
// in motion must follow it even when nothing meets it fast: the upper box falls to the floor
// instead of staying asleep in mid-air where its support was.
TEST_F(WorldTest, ABoxWhoseSupportIsKnockedAwayFallsInsteadOfHanging) {
  AddFloor();
  const BodyHandle bottom = AddCube(world, {0.0f, 0.5f, 0.0f});
  const BodyHandle top = AddCube(world, {0.0f, 1.5f, 0.0f});
  ASSERT_GT(RunUntil([&] { return world.AwakeBodyCount() == 0; }, 500), 0);
  world.SetVelocity(bottom, {9.0f, 0.0f, 0.0f});
  ASSERT_GT(RunUntil([&] { return world.AwakeBodyCount() == 0; }, 1000), 0);
  const glm::vec3 b = world.BodyPosition(bottom), t = world.BodyPosition(top);
  ASSERT_GT(std::abs(b.x - t.x), 1.2f) << "the lower box did not slide out from under the upper";
  EXPECT_NEAR(t.y, 0.5f, 0.05f) << "the upper box was left hanging at " << t.y;
}

// A row of two-box stacks asleep, touching along the row; a blast at one end. Everything the blast
// reaches is woken and moves (the boxes on top of the pushed ones too, however gently they are
// carried); the far end of the row, which nothing reaches, sleeps on undisturbed; and the blast's
// end of the row is asleep again soon after, in its own group.
TEST_F(WorldTest, ABlastWakesWhatItReachesAndTheFarEndSleepsOn) {
  AddFloor();
  std::vector<BodyHandle> lower, upper;
  for (int i = 0; i < 16; ++i) {
    lower.push_back(AddCube(world, {-7.5f + 1.0f * i, 0.5f, 0.0f}));
    upper.push_back(AddCube(world, {-7.5f + 1.0f * i, 1.5f, 0.0f}));
  }
  ASSERT_GT(RunUntil([&] { return world.AwakeBodyCount() == 0; }, 500), 0);
  std::vector<glm::vec3> before;
  for (int i = 0; i < 16; ++i) before.push_back(world.BodyPosition(upper[i]));

  const glm::vec3 blast(-9.0f, 0.5f, 0.0f);
  for (BodyHandle b : lower) world.AddExplosionForce(b, 40.0f, blast, 2.0f, 0.0f, ForceMode::Impulse);
  std::vector<bool> everAwake(16, false);
  const int steps = RunUntil(
      [&] {
        for (int i = 0; i < 16; ++i)
          if (!world.IsSleeping(upper[i]) || !world.IsSleeping(lower[i])) everAwake[i] = true;
        return world.AwakeBodyCount() == 0;
      },
      1000);
  ASSERT_GT(steps, 0) << "the row never fell asleep again";
  EXPECT_LT(steps * kDt, 8.0f);
  // The first two stacks lie within the blast's reach: both boxes of each moved.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(everAwake[i]) << "stack " << i;
    EXPECT_GT(glm::distance(world.BodyPosition(upper[i]), before[i]), 0.05f)
        << "the box on pushed stack " << i << " stayed where it was";
  }
  for (int i = 10; i < 16; ++i) {
    EXPECT_FALSE(everAwake[i]) << "the blast woke stack " << i;
    EXPECT_NEAR(glm::distance(world.BodyPosition(upper[i]), before[i]), 0.0f, 1e-4f);
  }
}

// A pile of cube halves that has fallen asleep stays asleep: with nothing new arriving, no body
// wakes again by itself and nothing creeps over the next seconds.
TEST_F(WorldTest, ASettledPileStaysAsleepAndStill) {
  AddFloor();
  AddPen(2.1f, 3.0f);
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<BodyHandle> bodies;
  for (int i = 0; i < 64; ++i) {
    const int layer = i / 16, cell = i % 16;
    BodyDef body;
    body.position = {-1.5f + 1.0f * (cell % 4), 0.6f + 1.1f * layer, -1.5f + 1.0f * (cell / 4)};
    body.rotation =
        glm::angleAxis(3.0f * unit(rng), glm::normalize(glm::vec3(unit(rng), 1, unit(rng))));
    ColliderDef col;
    col.shape = HalfCube({0.3f * unit(rng), 1.0f, 0.3f * unit(rng)});
    col.position = body.position;
    col.rotation = body.rotation;
    col.body = world.CreateBody(body);
    bodies.push_back(col.body);
    world.CreateCollider(col);
  }
  ASSERT_GT(RunUntil([&] { return world.AwakeBodyCount() == 0; }, 1000), 0);
  std::vector<glm::vec3> settled;
  for (BodyHandle b : bodies) settled.push_back(world.BodyPosition(b));
  int mostAwake = 0;
  RunUntil(
      [&] {
        mostAwake = std::max(mostAwake, world.AwakeBodyCount());
        return false;
      },
      250);
  EXPECT_EQ(mostAwake, 0);
  for (size_t i = 0; i < bodies.size(); ++i)
    EXPECT_NEAR(glm::distance(world.BodyPosition(bodies[i]), settled[i]), 0.0f, 1e-4f) << i;
  // The near phase looks at none of the sleeping pile's pairs.
  EXPECT_GT(world.Stats().broadphasePairs, 64);
  EXPECT_EQ(world.Stats().visitedPairs, 0);
}

// Contacts are carried over only while two shapes have barely moved relative to each other:
// a piece that drifts or turns slowly towards a wall still meets it in time and stops there.
TEST_F(WorldTest, SlowlyApproachingPiecesStillMeetWhatTheyApproach) {
  struct Case {
    const char* name;
    glm::vec3 velocity;  // m/s
    glm::vec3 spin;      // rad/s
  };
  const Case cases[] = {
      {"drifting", {0.05f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {"turning", {0.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}},
  };
  for (const Case& c : cases) {
    // Slow enough to fall asleep with the default thresholds, which would end the test early.
    PhysicsWorldSettings settings;
    settings.gravity = glm::vec3(0.0f);
    settings.sleepLinearSpeed = settings.sleepAngularSpeed = 0.001f;
    PhysicsWorld fresh(settings);
    ColliderDef wall;
    wall.shape = Box({0.2f, 2.0f, 4.0f});
    wall.position = {1.1f, 0.0f, 0.0f};  // face at x = 1
    const ColliderHandle wallCollider = fresh.CreateCollider(wall);
    // A plank 2 m long along z, 0.1 m thick, its face (with its 2 cm margin) 5 cm short of the
    // wall. Drifting, it closes the gap in 1 s; turning about y, its far end swings towards the
    // wall at 0.1 m/s while its centre stays put.
    BodyDef def;
    def.position = {0.88f, 0.0f, 0.0f};
    def.angularDrag = 0.0f;
    const BodyHandle plank = fresh.CreateBody(def);
    ColliderDef col;
    col.shape.type = ShapeType::ConvexHull;
    for (float x : {-0.05f, 0.05f})
      for (float y : {-0.05f, 0.05f})
        for (float z : {-1.0f, 1.0f}) col.shape.points.push_back({x, y, z});
    col.position = def.position;
    col.body = plank;
    const ColliderHandle plankCollider = fresh.CreateCollider(col);
    // Let the pair be found apart first, then start moving.
    fresh.Step(kDt);
    fresh.SetVelocity(plank, c.velocity);
    fresh.SetAngularVelocity(plank, c.spin);
    int metAt = -1;
    for (int i = 1; i <= 150 && metAt < 0; ++i) {
      fresh.Step(kDt);
      for (const ContactBegin& b : fresh.ContactBegins())
        if ((b.a == wallCollider && b.b == plankCollider) ||
            (b.a == plankCollider && b.b == wallCollider))
          metAt = i;
    }
    // Contact begins within the breaking threshold, before the gap has closed (50 and about 25
    // steps); meeting later, or never, means the pair went untested while it moved.
    EXPECT_GT(metAt, 0) << c.name;
    EXPECT_LE(metAt, 52) << c.name;
  }
}

TEST_F(WorldTest, RaycastHonoursLayerMaskTriggersAndDistance) {
  ColliderDef near;
  near.shape = Box({1.0f, 1.0f, 1.0f});
  near.position = {0.0f, 0.0f, 3.0f};
  near.layer = 4;
  const ColliderHandle nearWall = world.CreateCollider(near);
  ColliderDef sensor = near;
  sensor.position = {0.0f, 0.0f, 1.5f};
  sensor.layer = 0;
  sensor.isTrigger = true;
  const ColliderHandle trigger = world.CreateCollider(sensor);
  ColliderDef far = near;
  far.position = {0.0f, 0.0f, 6.0f};
  far.layer = 5;
  const ColliderHandle farWall = world.CreateCollider(far);
  const glm::vec3 origin(0.0f), forward(0.0f, 0.0f, 1.0f);

  struct Case {
    uint32_t mask;
    QueryTriggerInteraction triggers;
    float maxDistance;
    ColliderHandle expected;  // unset: no hit
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, QueryTriggerInteraction::UseGlobal, 100.0f, trigger, 1.0f},
      {kAllLayers, QueryTriggerInteraction::Ignore, 100.0f, nearWall, 2.5f},
      {1u << 5, QueryTriggerInteraction::UseGlobal, 100.0f, farWall, 5.5f},
      {1u << 4, QueryTriggerInteraction::Ignore, 2.0f, {}, 0.0f},
      {0u, QueryTriggerInteraction::Collide, 100.0f, {}, 0.0f},
  };
  for (const Case& c : cases) {
    const auto hit = world.Raycast(origin, forward, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(hit.has_value(), c.expected.IsSet()) << c.mask;
    if (!hit) continue;
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
  }
  const auto all =
      world.RaycastAll(origin, forward, 100.0f, kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider, trigger);
  EXPECT_EQ(all[2].collider, farWall);
}

TEST_F(WorldTest, RayStartingInsideAColliderLeavesItWithoutAHit) {
  ColliderDef inner;
  inner.shape = Sphere(1.0f);
  world.CreateCollider(inner);
  ColliderDef outer;
  outer.shape = Box({1.0f, 1.0f, 1.0f});
  outer.position = {0.0f, 0.0f, 4.0f};
  const ColliderHandle wall = world.CreateCollider(outer);
  const auto hit = world.Raycast(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
}

TEST_F(WorldTest, RaycastReportsTheBodyAndTheColliderOfACompound) {
  BodyDef def;
  def.useGravity = false;
  const BodyHandle body = world.CreateBody(def);
  ColliderDef left;
  left.shape = Box({1.0f, 1.0f, 1.0f});
  left.position = {-2.0f, 0.0f, 0.0f};
  left.body = body;
  const ColliderHandle leftCollider = world.CreateCollider(left);
  ColliderDef right = left;
  right.position = {2.0f, 0.0f, 0.0f};
  right.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  const ColliderHandle rightCollider = world.CreateCollider(right);
  for (const auto& [x, expected] :
       {std::pair{-2.0f, leftCollider}, std::pair{2.0f, rightCollider}}) {
    const auto hit = world.Raycast({x, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, expected);
    EXPECT_EQ(hit->body, body);
  }
  EXPECT_NEAR(world.WorldCenterOfMass(body).x, 0.0f, 1e-4f);
}

TEST_F(WorldTest, OverlapSphereFindsEachTouchingColliderOnceByLayer) {
  const ColliderHandle floor = AddFloor({}, 3);
  const Ball inside = AddBall({0.0f, 0.5f, 0.0f}, 0.5f, {}, 1);
  const Ball touching = AddBall({2.4f, 0.5f, 0.0f}, 0.5f, {}, 1);
  const Ball outside = AddBall({3.0f, 0.5f, 0.0f}, 0.5f, {}, 1);
  ColliderDef sensor;
  sensor.shape = Sphere(0.3f);
  sensor.position = {-1.0f, 1.0f, 0.0f};
  sensor.isTrigger = true;
  sensor.layer = 1;
  const ColliderHandle trigger = world.CreateCollider(sensor);
  auto contains = [](const std::vector<ColliderHandle>& v, ColliderHandle h) {
    return std::count(v.begin(), v.end(), h);
  };
  const auto everything = world.OverlapSphere({0.0f, 0.5f, 0.0f}, 2.0f);
  EXPECT_EQ(contains(everything, floor), 1);
  EXPECT_EQ(contains(everything, inside.collider), 1);
  EXPECT_EQ(contains(everything, touching.collider), 1);
  EXPECT_EQ(contains(everything, outside.collider), 0);
  EXPECT_EQ(contains(everything, trigger), 1);
  const auto layerOne =
      world.OverlapSphere({0.0f, 0.5f, 0.0f}, 2.0f, 1u << 1, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(layerOne.size(), 2u);
  EXPECT_EQ(contains(layerOne, floor), 0);
  EXPECT_EQ(contains(layerOne, trigger), 0);
}

TEST_F(WorldTest, SphereCastStopsWhereTheSphereTouches) {
  ColliderDef wall;
  wall.shape = Box({1.0f, 4.0f, 4.0f});
  wall.position = {5.0f, 0.0f, 0.0f};
  const ColliderHandle w = world.CreateCollider(wall);
  const auto hit = world.SphereCast({0.0f, 1.5f, 0.0f}, 1.0f, {1.0f, 0.0f, 0.0f}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, w);
  EXPECT_NEAR(hit->distance, 3.5f, 0.05f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-2f);
  EXPECT_FALSE(world.SphereCast({0.0f, 1.5f, 0.0f}, 1.0f, {1.0f, 0.0f, 0.0f}, 3.0f));
}

TEST_F(WorldTest, FixedJointHoldsTheRelativePoseAndBreaksUnderLoad) {
  // A kinematic anchor with a body hanging 1 m to its side.
  BodyDef anchorDef;
  anchorDef.isKinematic = true;
  anchorDef.position = {0.0f, 5.0f, 0.0f};
  const BodyHandle anchor = world.CreateBody(anchorDef);
  const Ball held = AddBall({1.0f, 5.0f, 0.0f}, 0.25f);
  const JointHandle joint = world.CreateFixedJoint(held.body, anchor);
  for (int i = 1; i <= 50; ++i) {
    world.MoveBody(anchor, {0.0f, 5.0f, 0.0f},
                   glm::angleAxis(glm::radians(1.8f * i), glm::vec3(0, 1, 0)));
    world.Step(kDt);
  }
  // The anchor turned 90 degrees about y: the held body swung from +x to -z, and sagged little.
  const glm::vec3 p = world.BodyPosition(held.body);
  EXPECT_NEAR(p.x, 0.0f, 0.1f);
  EXPECT_NEAR(p.z, -1.0f, 0.1f);
  EXPECT_NEAR(p.y, 5.0f, 0.1f);
  EXPECT_FALSE(world.IsJointBroken(joint));

  // A weak joint lets go of a heavy body.
  const Ball heavy = AddBall({0.0f, 5.0f, 3.0f}, 0.25f, {}, 0, 50.0f);
  const JointHandle weak = world.CreateFixedJoint(heavy.body, {}, 10.0f);
  Run(5);
  EXPECT_TRUE(world.IsJointBroken(weak));
  Run(25);
  EXPECT_LT(world.BodyPosition(heavy.body).y, 4.0f);

  // Destroying a jointed body takes its joints along.
  world.DestroyBody(anchor);
  EXPECT_FALSE(world.IsValid(joint));
  Run(5);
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

TEST(PhysicMaterialTest, CombineUsesTheHigherPriorityMode) {
  using M = PhysicMaterialCombine;
  struct Case {
    M a, b;
    float expected;  // for values 0.2 and 0.6
  };
  for (const Case& c : {Case{M::Average, M::Average, 0.4f}, Case{M::Minimum, M::Average, 0.2f},
                        Case{M::Average, M::Multiply, 0.12f}, Case{M::Minimum, M::Multiply, 0.12f},
                        Case{M::Maximum, M::Minimum, 0.6f}}) {
    EXPECT_NEAR(CombineMaterialValue(0.2f, c.a, 0.6f, c.b), c.expected, 1e-6f);
    EXPECT_NEAR(CombineMaterialValue(0.6f, c.b, 0.2f, c.a), c.expected, 1e-6f);
  }
}

TEST_F(WorldTest, FrictionDecidesWhetherABoxSlidesDownASlope) {
  for (float friction : {0.0f, 1.0f}) {
    PhysicsWorld fresh;
    PhysicMaterialProperties m;
    m.dynamicFriction = m.staticFriction = friction;
    m.frictionCombine = PhysicMaterialCombine::Minimum;
    ColliderDef slope;
    slope.shape = Box({20.0f, 1.0f, 20.0f});
    slope.rotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1));
    slope.material = m;
    fresh.CreateCollider(slope);
    BodyDef def;
    def.position = slope.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    def.rotation = slope.rotation;
    const BodyHandle box = fresh.CreateBody(def);
    ColliderDef col;
    col.shape = Box({1.0f, 1.0f, 1.0f});
    col.position = def.position;
    col.rotation = def.rotation;
    col.body = box;
    col.material = m;
    fresh.CreateCollider(col);
    for (int i = 0; i < 50; ++i) fresh.Step(kDt);
    const float moved = glm::length(fresh.BodyPosition(box) - def.position);
    if (friction > 0.5f)
      EXPECT_LT(moved, 0.1f);  // tan 20 deg = 0.36 < 1: it sticks
    else
      EXPECT_GT(moved, 1.0f);
  }
}

// Bullet judges rest against one process-wide time; each world here must keep its own, whichever
// was made last.
TEST(TwoWorlds, EachSleepsByItsOwnRestTime) {
  PhysicsWorldSettings quick, slow;
  quick.sleepTime = 0.2f;
  slow.sleepTime = 3.0f;
  PhysicsWorld quickWorld(quick);
  PhysicsWorld slowWorld(slow);  // made last
  auto restingBox = [](PhysicsWorld& w) {
    ColliderDef floor;
    floor.shape = Box({10.0f, 1.0f, 10.0f});
    floor.position = {0.0f, -0.5f, 0.0f};
    w.CreateCollider(floor);
    return AddCube(w, {0.0f, 0.5f, 0.0f});
  };
  const BodyHandle quickBox = restingBox(quickWorld);
  const BodyHandle slowBox = restingBox(slowWorld);
  auto stepBoth = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      quickWorld.Step(kDt);
      slowWorld.Step(kDt);
    }
  };
  stepBoth(1.5f);
  EXPECT_TRUE(quickWorld.IsSleeping(quickBox));
  EXPECT_FALSE(slowWorld.IsSleeping(slowBox));
  stepBoth(2.5f);
  EXPECT_TRUE(slowWorld.IsSleeping(slowBox));
}

}  // namespace
}  // namespace velmora::engine

namespace velmora::engine {
namespace {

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
}  // namespace velmora::engine
