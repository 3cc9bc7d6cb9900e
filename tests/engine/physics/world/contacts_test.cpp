// Contacts between colliders (contacts.cpp, pair_index.cpp, cached_convex_algorithm.cpp): when a
// touch or a trigger entry begins and ends, bounce and friction, ignored layers, and contacts
// carried over between steps.
#include "engine/physics/world/physics_world.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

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

}  // namespace
}  // namespace velmora::engine::world_tests
