// Physics components and materials declared in content files, and a scene change requested from
// inside a contact callback.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/physics/character_controller.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_system.h"
#include "physics_test_support.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;
using physics_test::ContactProbe;

// Runs the engine against a small content tree written to a temporary directory, so that what is
// tested is the path from JSON to simulated bodies. The fixture rebuilds the tree before a test
// and deletes it afterwards. Each test points a TestWorld at that root, loads scene 0, finds its
// objects by name and steps the simulation. One test compares component fields with the JSON and
// then watches the motion they cause; the other swaps scenes in the middle of contact dispatch and
// counts what survives.
class PhysicsContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora_physics_content_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // List order gives the scene index: LoadScene(0) is Drop and LoadScene(1) is Empty.
    Write("build.json", R"({ "scenes": ["scenes/drop.json", "scenes/empty.json"] })");
    // The ignored pair is what lets the bumper through: at x = 4 it starts above the floor, which
    // reaches x = 10.
    Write("physics_layers.json", R"({ "layers": { "8": "Floor", "9": "Bumper" },
                                      "ignoreCollisions": [["Bumper", "Floor"]] })");
    Write("assets/bouncy.json", R"({ "type": "PhysicMaterial",
      "fields": { "dynamicFriction": 0.1, "bounciness": 1, "bounceCombine": "Maximum" } })");
    // The floor's top face is at -0.5 + 0.5 = 0, so the ball of radius 0.5 at y = 3 falls 2.5 m
    // before touching it.
    Write("scenes/drop.json", R"({ "name": "Drop", "objects": [
      { "id": "floor", "name": "Floor", "layer": "Floor",
        "transform": { "position": [0, -0.5, 0] },
        "components": [ { "type": "BoxCollider", "fields": { "size": [20, 1, 20] } } ] },
      { "id": "ball", "name": "Ball", "transform": { "position": [0, 3, 0] },
        "components": [
          { "type": "Rigidbody", "fields": { "mass": 2, "constraints": ["FreezeRotationX", "FreezeRotationZ"] } },
          { "type": "SphereCollider", "fields": { "radius": 0.5, "sharedMaterial": { "asset": "assets/bouncy.json" } } } ] },
      { "id": "player", "name": "Player", "transform": { "position": [-4, 0, 0] },
        "components": [ { "type": "CharacterController", "fields": { "center": [0, 1, 0], "radius": 0.4, "height": 1.8, "slopeLimit": 30 } },
                        { "type": "FixedJoint", "fields": { "breakForce": 100 } },
                        { "type": "Rigidbody", "fields": { "isKinematic": true } } ] },
      { "id": "bumper", "name": "Bumper", "layer": "Bumper", "transform": { "position": [4, 3, 0] },
        "components": [ { "type": "Rigidbody" },
                        { "type": "CapsuleCollider", "fields": { "radius": 0.3, "height": 1, "direction": 2 } } ] }
    ] })");
    // A collider without a Rigidbody, so that after the scene change one collider and no bodies
    // are expected.
    Write("scenes/empty.json", R"({ "name": "Empty", "objects": [
      { "id": "marker", "name": "Marker", "components": [ { "type": "BoxCollider" } ] } ] })");
  }
  void TearDown() override { fs::remove_all(root_); }

  // An ofstream does not create directories, so the parent comes first. The temporary stream
  // closes at the end of its statement, which puts the text on disk before a scene is loaded.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }

  fs::path root_;
};

TEST_F(PhysicsContentTest, SceneDeclaresBodiesCollidersMaterialsAndLayers) {
  testing::TestWorldOptions options = physics_test::PhysicsOptions();
  options.contentRoot = root_;
  testing::TestWorld world(options);
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  GameObject* ball = GameObject::Find("Ball");
  GameObject* bumper = GameObject::Find("Bumper");
  ASSERT_TRUE(ball && bumper);
  auto* body = ball->GetComponent<Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_FLOAT_EQ(body->mass(), 2.0f);
  EXPECT_EQ(body->constraints(), kFreezeRotationX | kFreezeRotationZ);
  auto* sphere = ball->GetComponent<SphereCollider>();
  ASSERT_TRUE(sphere && sphere->sharedMaterial());
  EXPECT_FLOAT_EQ(sphere->sharedMaterial()->bounciness, 1.0f);
  GameObject* player = GameObject::Find("Player");
  ASSERT_TRUE(player);
  auto* controller = player->GetComponent<CharacterController>();
  ASSERT_TRUE(controller);
  EXPECT_FLOAT_EQ(controller->radius(), 0.4f);
  EXPECT_FLOAT_EQ(controller->slopeLimit(), 30.0f);
  EXPECT_FLOAT_EQ(player->GetComponent<FixedJoint>()->breakForce(), 100.0f);

  // A copy made through the registry carries the fields and is simulated on its own.
  GameObject& copy = Instantiate(*ball, Vector3(-8, 3, 0), IdentityRotation());
  auto* copyBody = copy.GetComponent<Rigidbody>();
  ASSERT_TRUE(copyBody);
  EXPECT_FLOAT_EQ(copyBody->mass(), 2.0f);
  // Pointer equality: the copy must share the material object, not hold an equal duplicate.
  EXPECT_EQ(copy.GetComponent<SphereCollider>()->sharedMaterial(), sphere->sharedMaterial());

  // The ball bounces (its material's bounce wins by "Maximum") and the bumper-layer body falls
  // through the floor.
  bool bounced = false;
  for (int i = 0; i < 120; ++i) {
    world.Step();
    // Latched, since the ball rises for only part of the run. It lands at about sqrt(2 * 9.81 *
    // 2.5) = 7 m/s, so 3 m/s upwards needs a real rebound.
    bounced = bounced || body->velocity().y > 3.0f;
  }
  EXPECT_TRUE(bounced);
  // The floor spans y = -1 to 0, so below -3 the bumper has left it entirely.
  EXPECT_LT(bumper->transform().position().y, -3.0f);
  EXPECT_LT(copy.transform().position().y, 3.0f);
  // Resting height is 0.5; the bound leaves 0.1 for contact softness and holds at any point of a
  // bounce.
  EXPECT_GT(copy.transform().position().y, 0.4f);
  EXPECT_NEAR(copy.transform().position().x, -8.0f, 0.05f);
}

TEST_F(PhysicsContentTest, SceneChangeRequestedFromAContactCallbackIsClean) {
  testing::TestWorldOptions options = physics_test::PhysicsOptions();
  options.contentRoot = root_;
  testing::TestWorld world(options);
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  GameObject* ball = GameObject::Find("Ball");
  ASSERT_TRUE(ball);
  // Counted outside the probes: the scene change destroys them.
  int ballReports = 0, floorReports = 0;
  // The request is made while this probe's own callback is running, so the old scene has to
  // outlive the dispatch.
  ball->AddComponent<ContactProbe>().onCollision = [&](const Collision&) {
    ++ballReports;
    SceneManager::LoadScene(1);
  };
  GameObject::Find("Floor")->AddComponent<ContactProbe>().onCollision = [&](const Collision&) {
    ++floorReports;
  };
  // The fall takes about 0.7 s, and a second landing would come only after about 2.1 s.
  world.StepSeconds(1.5);
  EXPECT_EQ(ballReports, 1);
  // The floor heard the same contact in the same dispatch, after the request.
  EXPECT_EQ(floorReports, 1);
  EXPECT_EQ(GameObject::Find("Ball"), nullptr);
  ASSERT_NE(GameObject::Find("Marker"), nullptr);
  // Only the new scene's collider is left in the simulation.
  EXPECT_EQ(PhysicsSystem::Current().world().ColliderCount(), 1);
  EXPECT_EQ(PhysicsSystem::Current().world().BodyCount(), 0);
  // No expectation follows: the steps only have to run without touching anything the old scene
  // owned.
  world.StepSeconds(0.5);
}

}  // namespace
}  // namespace velmora::engine
