#include "engine/physics/character_controller.h"

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace velmora::engine {
namespace {

using physics_test::ContactProbe;
using physics_test::MakeBall;
using physics_test::MakeFloor;

class CharacterControllerTest : public ::testing::Test {
 protected:
  testing::TestWorld world{physics_test::PhysicsOptions()};

  // A player-like controller standing on the plane y = 0 (capsule centre 1 m up).
  CharacterController& MakePlayer(Vector3 position) {
    GameObject& player = world.Create("Player");
    player.transform().SetPosition(position);
    auto& cc = player.AddComponent<CharacterController>();
    cc.SetCenter({0, 1, 0});
    return cc;
  }
  GameObject& MakeWall(Vector3 position, Vector3 size, Vector3 eulerDegrees = {0, 0, 0}) {
    GameObject& wall = world.Create("Wall");
    wall.transform().SetPosition(position);
    wall.transform().SetEulerAngles(eulerDegrees);
    wall.AddComponent<BoxCollider>().SetSize(size);
    return wall;
  }
};

TEST_F(CharacterControllerTest, MovesFreelyWithoutObstacles) {
  MakeFloor(world);
  auto& cc = MakePlayer({0, 0.02f, 0});
  const CollisionFlags flags = cc.Move({1.5f, 0, -2});
  EXPECT_EQ(flags, kCollisionNone);
  EXPECT_NEAR(cc.transform().position().x, 1.5f, 1e-4f);
  EXPECT_NEAR(cc.transform().position().z, -2.0f, 1e-4f);
  EXPECT_NEAR(cc.transform().position().y, 0.02f, 1e-4f);  // sliding along the floor, not into it
}

TEST_F(CharacterControllerTest, SlidesAlongAWallInsteadOfStopping) {
  // A wall whose face is the plane x = 2; the capsule (radius 0.5) walks diagonally into it.
  MakeWall({2.5f, 1, 0}, {1, 2, 20});
  auto& cc = MakePlayer({0, 0, 0});
  const CollisionFlags flags = cc.Move({3, 0, 3});
  EXPECT_EQ(flags, kCollisionSides);
  const Vector3 p = cc.transform().position();
  EXPECT_NEAR(p.x, 1.5f, 0.03f);  // stopped by the wall, with a small gap
  EXPECT_LE(p.x, 1.5f);
  EXPECT_NEAR(p.z, 3.0f, 0.05f);  // the whole motion along the wall is kept
  ASSERT_EQ(cc.hits().size(), 1u);
  EXPECT_NEAR(cc.hits()[0].normal.x, -1.0f, 1e-2f);
  // Straight into the wall: no progress, no penetration.
  cc.Move({1, 0, 0});
  EXPECT_LE(cc.transform().position().x, 1.5f);
}

TEST_F(CharacterControllerTest, StopsInACornerAndNeverPassesThroughThinWalls) {
  MakeWall({2.5f, 1, 0}, {1, 2, 20});
  MakeWall({0, 1, 2.5f}, {20, 2, 1});
  auto& cc = MakePlayer({0, 0, 0});
  for (int i = 0; i < 20; ++i) cc.Move({0.4f, 0, 0.4f});
  const Vector3 p = cc.transform().position();
  EXPECT_NEAR(p.x, 1.5f, 0.03f);
  EXPECT_NEAR(p.z, 1.5f, 0.03f);
  // A long step through a 0.1 m panel is stopped too (a swept move, not a teleport).
  MakeWall({0, 1, -3}, {20, 2, 0.1f});
  cc.Move({0, 0, -10});
  EXPECT_GT(cc.transform().position().z, -2.5f);
}

TEST_F(CharacterControllerTest, IsPushedOutOfGeometryItStartsIn) {
  MakeWall({0.8f, 1, 0}, {1, 2, 2});  // overlaps the capsule's right side by 0.2 m
  auto& cc = MakePlayer({0, 0, 0});
  cc.Move({0, 0, 0.01f});
  EXPECT_LE(cc.transform().position().x, -0.19f);
  EXPECT_NEAR(cc.transform().position().z, 0.01f, 1e-3f);
}

TEST_F(CharacterControllerTest, SimpleMoveFallsToTheFloorAndReportsGrounded) {
  MakeFloor(world);
  auto& cc = MakePlayer({0, 1, 0});
  bool grounded = false;
  for (int i = 0; i < 90 && !grounded; ++i) {
    world.Step();
    grounded = cc.SimpleMove({1, 5, 0});  // y is ignored
  }
  EXPECT_TRUE(grounded);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(cc.transform().position().y, 0.0f, 0.03f);
  EXPECT_GT(cc.transform().position().x, 0.2f);
  // Walking on keeps it grounded at the same height.
  for (int i = 0; i < 30; ++i) {
    world.Step();
    EXPECT_TRUE(cc.SimpleMove({2, 0, 0}));
  }
  EXPECT_NEAR(cc.transform().position().y, 0.0f, 0.03f);
  EXPECT_NEAR(cc.velocity().x, 2.0f, 0.05f);
}

TEST_F(CharacterControllerTest, SteepSlopesAreWallsAndGentleOnesAreWalkable) {
  struct Case {
    float degrees;
    bool climbs;
  };
  const Case cases[] = {{20, true}, {70, false}};
  std::vector<CharacterController*> players;
  for (int k = 0; k < 2; ++k) {
    // A ramp rising towards +x from x = 1, one lane per case.
    GameObject& ramp = world.Create("Ramp");
    ramp.transform().SetEulerAngles({0, 0, cases[k].degrees});
    ramp.transform().SetPosition(Vector3(1, 0, 10.0f * k) +
                                 ramp.transform().rotation() * Vector3(5, -0.5f, 0));
    ramp.AddComponent<BoxCollider>().SetSize({10, 1, 4});
    players.push_back(&MakePlayer({0, 0, 10.0f * k}));
  }
  for (int i = 0; i < 20; ++i)
    for (CharacterController* cc : players) cc->Move({0.2f, 0, 0});
  for (int k = 0; k < 2; ++k) {
    const float y = players[k]->transform().position().y;
    EXPECT_EQ(y > 0.5f, cases[k].climbs) << cases[k].degrees << " degrees, y " << y;
  }
}

TEST_F(CharacterControllerTest, TouchesTriggersAndBlocksDynamicBodies) {
  MakeFloor(world);
  GameObject& zone = world.Create("Zone");
  zone.transform().SetPosition({3, 1, 0});
  auto& box = zone.AddComponent<BoxCollider>();
  box.SetSize({1, 2, 4});
  box.SetIsTrigger(true);
  auto& zoneProbe = zone.AddComponent<ContactProbe>();
  auto& cc = MakePlayer({0, 0.01f, 0});
  auto& playerProbe = cc.gameObject().AddComponent<ContactProbe>();
  for (int i = 0; i < 60; ++i) {
    cc.Move({0.1f, 0, 0});  // walks through the trigger: triggers do not stop it
    world.Step();
  }
  EXPECT_GT(cc.transform().position().x, 5.5f);
  EXPECT_EQ(zoneProbe.triggers, std::vector<std::string>{"Player"});
  EXPECT_EQ(playerProbe.triggers, std::vector<std::string>{"Zone"});

  // A ball dropped on the controller lands on it.
  GameObject& ball = MakeBall(world, "Ball", cc.transform().position() + Vector3(0, 3, 0));
  world.StepSeconds(1.5);
  EXPECT_GT(ball.transform().position().y, 1.9f);
}

TEST_F(CharacterControllerTest, HitsAreReportedToTheListener) {
  MakeWall({2.5f, 1, 0}, {1, 2, 20});
  auto& cc = MakePlayer({0, 0, 0});
  std::vector<std::string> hitNames;
  cc.onControllerColliderHit = [&](const ControllerColliderHit& hit) {
    hitNames.push_back(hit.collider ? hit.collider->gameObject().name() : "<none>");
    EXPECT_NEAR(hit.moveDirection.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.moveLength, 1.49f, 0.02f);
  };
  cc.Move({3, 0, 0});
  EXPECT_EQ(hitNames, std::vector<std::string>{"Wall"});
}

}  // namespace
}  // namespace velmora::engine
