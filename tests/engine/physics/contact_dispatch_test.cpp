// Trigger and collision reports through the frame loop, and callbacks that change the world.

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "physics_test_support.h"

namespace velmora::engine {
namespace {

using physics_test::ContactProbe;
using physics_test::MakeBall;
using physics_test::MakeFloor;

class ContactDispatchTest : public ::testing::Test {
 protected:
  testing::TestWorld world{physics_test::PhysicsOptions()};

  // A static trigger box of 4 x 0.5 x 4 m centred at `position`.
  GameObject& MakeZone(std::string name, Vector3 position) {
    GameObject& zone = world.Create(std::move(name));
    zone.transform().SetPosition(position);
    auto& box = zone.AddComponent<BoxCollider>();
    box.SetSize({4, 0.5f, 4});
    box.SetIsTrigger(true);
    return zone;
  }
};

TEST_F(ContactDispatchTest, TriggerFiresOncePerEntryOnBothObjects) {
  GameObject& zone = MakeZone("Zone", {0, 3, 0});
  auto& zoneProbe = zone.AddComponent<ContactProbe>();
  GameObject& ball = MakeBall(world, "Ball", {0, 5, 0});
  auto& ballProbe = ball.AddComponent<ContactProbe>();
  world.StepSeconds(1.5);
  EXPECT_EQ(zoneProbe.triggers, std::vector<std::string>{"Ball"});
  EXPECT_EQ(ballProbe.triggers, std::vector<std::string>{"Zone"});
  EXPECT_TRUE(ballProbe.collisions.empty());
  EXPECT_LT(ball.transform().position().y, 1.0f);  // fell through

  // Back above and through again: a second entry.
  ball.transform().SetPosition({0, 5, 0});
  ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  world.StepSeconds(1.5);
  EXPECT_EQ(zoneProbe.triggers.size(), 2u);
}

TEST_F(ContactDispatchTest, TriggerExitFollowsEachEntryOnBothObjects) {
  GameObject& zone = MakeZone("Zone", {0, 3, 0});
  auto& zoneProbe = zone.AddComponent<ContactProbe>();
  GameObject& ball = MakeBall(world, "Ball", {0, 5, 0});
  auto& ballProbe = ball.AddComponent<ContactProbe>();
  world.StepSeconds(0.6);  // about 1.8 m down: inside the zone (y 2.25 .. 3.75, ball radius 0.5)
  ASSERT_EQ(zoneProbe.triggers.size(), 1u);
  EXPECT_TRUE(zoneProbe.triggerExits.empty());
  world.StepSeconds(1.0);  // fallen through
  EXPECT_EQ(zoneProbe.triggerExits, std::vector<std::string>{"Ball"});
  EXPECT_EQ(ballProbe.triggerExits, std::vector<std::string>{"Zone"});
  EXPECT_TRUE(ballProbe.collisionExits.empty());
}

TEST_F(ContactDispatchTest, CollisionExitWhenABodyLeavesWhatItRestedOn) {
  GameObject& floor = MakeFloor(world);
  auto& floorProbe = floor.AddComponent<ContactProbe>();
  GameObject& ball = MakeBall(world, "Ball", {0, 0.5f, 0});
  auto& ballProbe = ball.AddComponent<ContactProbe>();
  world.StepSeconds(1.0);  // resting: one begin, no end however long it rests
  ASSERT_EQ(floorProbe.collisions.size(), 1u);
  EXPECT_TRUE(floorProbe.collisionExits.empty());
  ball.GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
  world.StepSeconds(0.3);
  ASSERT_EQ(floorProbe.collisionExits.size(), 1u);
  ASSERT_EQ(ballProbe.collisionExits.size(), 1u);
  EXPECT_EQ(floorProbe.collisionExits[0].other, "Ball");
  EXPECT_EQ(ballProbe.collisionExits[0].other, "Floor");
  EXPECT_EQ(ballProbe.collisionExits[0].collision.contactCount(), 0);
  EXPECT_EQ(floorProbe.collisionExits[0].collision.rigidbody(), ball.GetComponent<Rigidbody>());
  // Moving away from the floor: the floor sees the ball go up.
  EXPECT_GT(floorProbe.collisionExits[0].collision.relativeVelocity().y, 0.0f);
}

// A pair ends when one side leaves the simulation, however it leaves; the side that stays hears it
// at once, and so does the leaving side while its own behaviours are still active.
TEST(ContactEnds, PairsEndWhenOneSideLeavesTheSimulation) {
  enum class Leave { Destroy, DestroyImmediate, Deactivate, DisableCollider };
  struct Case {
    const char* name;
    Leave leave;
    bool trigger;        // the ball rests in a trigger zone rather than on a floor
    bool leaverHearsIt;  // the ball's own probe gets the exit too
  };
  const Case cases[] = {
      {"destroy", Leave::Destroy, false, false},
      {"destroy at once", Leave::DestroyImmediate, false, false},
      {"deactivate", Leave::Deactivate, false, false},
      {"disable collider", Leave::DisableCollider, false, true},
      {"destroy in trigger", Leave::Destroy, true, false},
      {"disable collider in trigger", Leave::DisableCollider, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestWorld local{physics_test::PhysicsOptions()};
    GameObject& ground = c.trigger ? local.Create("Ground") : MakeFloor(local, "Ground");
    if (c.trigger) {
      auto& box = ground.AddComponent<BoxCollider>();
      box.SetSize({4, 4, 4});
      box.SetIsTrigger(true);
    }
    auto& groundProbe = ground.AddComponent<ContactProbe>();
    GameObject& ball = MakeBall(local, "Ball", {0, 0.5f, 0});
    if (c.trigger) ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    auto& ballProbe = ball.AddComponent<ContactProbe>();
    const Handle<GameObject> ballHandle(ball);
    local.StepSeconds(0.5);
    ASSERT_EQ(c.trigger ? groundProbe.triggers.size() : groundProbe.collisions.size(), 1u);

    switch (c.leave) {
      case Leave::Destroy:
        Object::Destroy(ball);
        local.Step();
        break;
      case Leave::DestroyImmediate:
        Object::DestroyImmediate(ball);
        break;
      case Leave::Deactivate:
        ball.SetActive(false);
        break;
      case Leave::DisableCollider:
        ball.GetComponent<SphereCollider>()->SetEnabled(false);
        break;
    }
    const auto exits = [&](ContactProbe& probe) {
      std::vector<std::string> names = probe.triggerExits;
      for (const auto& hit : probe.collisionExits) names.push_back(hit.other);
      return names;
    };
    EXPECT_EQ(exits(groundProbe), std::vector<std::string>{"Ball"});
    EXPECT_EQ(c.trigger ? groundProbe.collisionExits.size() : groundProbe.triggerExits.size(), 0u);
    if (c.leaverHearsIt) {
      EXPECT_EQ(exits(ballProbe), std::vector<std::string>{"Ground"});
    }
    // Nothing more later: the pair ended once.
    local.StepSeconds(0.5);
    EXPECT_EQ(exits(groundProbe).size(), 1u);
    if (ballHandle) {
      EXPECT_LE(exits(ballProbe).size(), 1u);
    }
  }
}

TEST_F(ContactDispatchTest, SolidAndTriggerColliderOnOneObjectGetBothReports) {
  // The blade's set-up: a body with a solid and a larger trigger collider lands on the floor.
  MakeFloor(world);
  GameObject& blade = MakeBall(world, "Blade", {0, 2, 0});
  auto& sensor = blade.AddComponent<SphereCollider>();
  sensor.SetRadius(0.8f);
  sensor.SetIsTrigger(true);
  auto& probe = blade.AddComponent<ContactProbe>();
  world.StepSeconds(2.0);
  EXPECT_EQ(probe.triggers, std::vector<std::string>{"Floor"});
  ASSERT_EQ(probe.collisions.size(), 1u);
  EXPECT_EQ(probe.collisions[0].other, "Floor");
  EXPECT_EQ(probe.collisions[0].collision.GetContact(0).thisCollider.Get(),
            blade.GetComponent<SphereCollider>());
}

TEST_F(ContactDispatchTest, ReportsReachTheBodysObjectForAChildCollider) {
  MakeFloor(world);
  GameObject& cart = world.Create("Cart");
  cart.transform().SetPosition({0, 2, 0});
  cart.AddComponent<Rigidbody>();
  auto& cartProbe = cart.AddComponent<ContactProbe>();
  GameObject& wheel = world.Create("Wheel");
  wheel.transform().SetParent(&cart.transform());
  wheel.transform().SetLocalPosition({0, 0, 0});
  wheel.AddComponent<SphereCollider>();
  auto& wheelProbe = wheel.AddComponent<ContactProbe>();
  world.StepSeconds(2.0);
  EXPECT_EQ(wheelProbe.collisions.size(), 1u);
  EXPECT_EQ(cartProbe.collisions.size(), 1u);
}

TEST_F(ContactDispatchTest, CallbackThatDestroysObjectsAtOnceLeavesTheLoopConsistent) {
  // Three balls land on one floor in the same step; the first report destroys the others and the
  // floor at once: later reports of that step must be skipped, not delivered to dead objects.
  GameObject& floor = MakeFloor(world);
  auto& floorProbe = floor.AddComponent<ContactProbe>();
  std::vector<Handle<GameObject>> balls;
  std::vector<ContactProbe*> probes;
  for (int i = 0; i < 3; ++i) {
    GameObject& ball = MakeBall(world, "Ball" + std::to_string(i), {i * 2.0f, 1.0f, 0});
    balls.emplace_back(ball);
    probes.push_back(&ball.AddComponent<ContactProbe>());
  }
  int calls = 0;
  auto wipe = [&](const Collision&) {
    ++calls;
    for (size_t i = 1; i < balls.size(); ++i)
      if (balls[i]) Object::DestroyImmediate(*balls[i]);
  };
  probes[0]->onCollision = wipe;
  floorProbe.onCollision = [&](const Collision& c) {
    if (c.gameObject() && c.gameObject()->name() == "Ball0") wipe(c);
  };
  world.StepSeconds(1.0);
  EXPECT_GE(calls, 1);
  // Only Ball0's pair was reported; the others died before their turn.
  for (const auto& hit : floorProbe.collisions) EXPECT_EQ(hit.other, "Ball0");
  EXPECT_EQ(probes[0]->collisions.size(), 1u);
  world.StepSeconds(0.5);  // and the world carries on
  ASSERT_TRUE(balls[0]);
  EXPECT_NEAR(balls[0]->transform().position().y, 0.5f, 0.05f);
  EXPECT_FALSE(balls[1]);
}

TEST_F(ContactDispatchTest, CallbackThatAddsBodiesAndDestroysItselfIsSafe) {
  MakeFloor(world);
  GameObject& bomb = MakeBall(world, "Bomb", {0, 1, 0});
  const Handle<GameObject> bombHandle(bomb);
  auto& probe = bomb.AddComponent<ContactProbe>();
  std::vector<Handle<GameObject>> spawned;
  probe.onCollision = [&](const Collision&) {
    for (int i = 0; i < 4; ++i) {
      GameObject& piece = world.Create("Piece");
      piece.transform().SetPosition({i * 1.5f - 2.0f, 1.0f, 3.0f});
      auto& body = piece.AddComponent<Rigidbody>();
      body.AddExplosionForce(200, {0, 0.5f, 0}, 10, 1);
      piece.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
      spawned.emplace_back(piece);
    }
    Object::Destroy(bomb);  // deferred to the end of the frame
  };
  world.StepSeconds(1.0);
  EXPECT_FALSE(bombHandle);
  ASSERT_EQ(spawned.size(), 4u);
  world.StepSeconds(2.0);
  for (const auto& piece : spawned) {
    ASSERT_TRUE(piece);
    EXPECT_NEAR(piece->transform().position().y, 0.25f, 0.05f);  // landed and rests
    EXPECT_GT(piece->transform().position().z, 3.0f);            // thrown away from the bomb
  }
}

TEST_F(ContactDispatchTest, CallbackThatDeactivatesTheOtherObjectTakesItOut) {
  GameObject& zone = MakeZone("Zone", {0, 3, 0});
  auto& zoneProbe = zone.AddComponent<ContactProbe>();
  GameObject& ball = MakeBall(world, "Ball", {0, 5, 0});
  ball.GetComponent<Rigidbody>()->SetUseGravity(false);
  ball.GetComponent<Rigidbody>()->SetVelocity({0, -5, 0});
  zoneProbe.onTrigger = [](Collider& other) { other.gameObject().SetActive(false); };
  world.StepSeconds(1.0);
  EXPECT_EQ(zoneProbe.triggers.size(), 1u);
  EXPECT_FALSE(ball.activeSelf());
  EXPECT_FALSE(ball.GetComponent<SphereCollider>()->isSimulated());
  const float y = ball.transform().position().y;
  world.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(ball.transform().position().y, y);
  // Reactivated: simulated again, from where it was, without its old velocity.
  ball.SetActive(true);
  EXPECT_TRUE(ball.GetComponent<SphereCollider>()->isSimulated());
  EXPECT_EQ(ball.GetComponent<Rigidbody>()->velocity(), Vector3(0.0f));
}

TEST_F(ContactDispatchTest, QueriesReturnComponents) {
  GameObject& floor = MakeFloor(world);
  GameObject& zone = MakeZone("Zone", {0, 3, 0});
  GameObject& ball = MakeBall(world, "Ball", {0, 1, 0});
  ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
  world.Step();
  const auto hit = Physics::Raycast({0, 10, 0}, {0, -1, 0}, 100, Physics::kDefaultRaycastLayers,
                                    QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, ball.GetComponent<SphereCollider>());
  EXPECT_EQ(hit->rigidbody, ball.GetComponent<Rigidbody>());
  EXPECT_EQ(hit->transform, &ball.transform());
  EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);
  const auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(&all[0].collider->gameObject(), &zone);
  EXPECT_EQ(&all[2].collider->gameObject(), &floor);
  EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 0.6f).size(), 1u);  // the ball only
  EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 1.1f).size(), 2u);  // and the floor below it
  const auto cast = Physics::SphereCast({5, 1, 0}, 0.5f, {-1, 0, 0}, 10);
  ASSERT_TRUE(cast);
  EXPECT_EQ(&cast->collider->gameObject(), &ball);
  EXPECT_NEAR(cast->distance, 4.0f, 0.05f);
}

}  // namespace
}  // namespace velmora::engine
