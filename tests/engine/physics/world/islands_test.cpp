// Resting and sleeping groups (islands.cpp): piles that settle and fall asleep, and what wakes
// when something lands on them, is knocked away or blasted.
#include "engine/physics/world/physics_world.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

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
  for (BodyHandle b : lower)
    world.AddExplosionForce(b, 40.0f, blast, 2.0f, 0.0f, ForceMode::Impulse);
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
}  // namespace velmora::engine::world_tests
