// Every package component declared in a scene file with its fields, as level content does.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/packages/animator/animator.h"
#include "engine/packages/asset_collection/asset_collection.h"
#include "engine/packages/auto_rotator/auto_rotator.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/cameras/camera_confiner.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/packages/navigation/register_navigation_types.h"
#include "engine/packages/squash_stretch/squash_and_stretch.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/packages/vision_cone/vision_cone.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/register_render_types.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

// Passed to TestWorld as its one registration function, so each component type that kArena or the
// typo scene names is known before LoadScene reads the file. The camera and time scale types have
// no call of their own here, so they come in through one of these calls or with the world itself.
void RegisterAll(platform::TypeRegistry& r) {
  RegisterRenderTypes(r);
  RegisterFeedbackTypes(r);
  RegisterAutoRotatorTypes(r);
  RegisterVisionConeTypes(r);
  RegisterSquashStretchTypes(r);
  RegisterAnimatorTypes(r);
  RegisterAssetCollectionTypes(r);
  RegisterNavigationTypes(r);
}

// The numbers here are tied to the checks in the first test, so change both together. The floor
// slab is 1 m high and centred at y = -0.5, which puts its top at y = 0 where the agent walks. The
// follow target stays at the origin, so the offset asks for a camera at (0, 10, -8), outside the
// bounds. The NavMeshCut is disabled because an enabled one would block the cells around the
// player, where the agent has to go. The scale punch refers to "model", declared further down, so
// references must also work forwards.
constexpr const char* kArena = R"({ "name": "Arena", "objects": [
  { "id": "floor", "name": "Floor", "layer": "Floor", "transform": { "position": [0, -0.5, 0] },
    "components": [ { "type": "BoxCollider", "fields": { "size": [16, 1, 16] } } ] },
  { "id": "nav", "name": "Navigation", "components": [
      { "type": "NavMeshSurface", "fields": { "size": [16, 4, 16], "cellSize": 0.5, "agentRadius": 0.3,
          "walkableLayers": ["Floor"] } } ] },
  { "id": "time", "name": "Time", "components": [
      { "type": "TimeScaleManager", "fields": { "approachRate": 4 } } ] },
  { "id": "bounds", "name": "Cam Bounds", "tag": "Cam Bounds", "transform": { "position": [0, 10, 0] },
    "components": [ { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [12, 2, 12] } } ] },
  { "id": "follow", "name": "Cam Follow Target" },
  { "id": "vcam", "name": "Game Cam", "components": [
      { "type": "VirtualCamera", "fields": { "priority": 12, "follow": { "ref": "follow" },
          "followOffset": [0, 10, -8], "followDamping": 0.2 } },
      { "type": "CameraConfiner", "fields": { "boundingVolume": { "ref": "bounds" } } } ] },
  { "id": "camera", "name": "Main Camera", "components": [
      { "type": "CameraBrain", "fields": { "blendTime": 0.5, "blendStyle": "Linear" } } ] },
  { "id": "player", "name": "Player", "components": [
      { "type": "Animator", "fields": {
          "parameters": [ { "name": "run", "type": "Bool" }, { "name": "throw", "type": "Trigger" } ],
          "animations": [ { "parameter": "run", "motion": "Run", "frequency": 3 },
                          { "parameter": "throw", "motion": "Throw", "duration": 0.3 } ] } },
      { "type": "NavMeshCut", "enabled": false, "fields": { "shape": "Circle", "size": [1.5, 1, 1.5] } },
      { "type": "FeedbackPlayer", "fields": {
          "sounds": [ { "clip": "whoosh", "volume": 0.5 } ],
          "particles": [ { "effect": "dust", "at": { "ref": "follow" }, "count": 8, "color": "#FFD040" } ],
          "cameraShakes": [ { "amplitude": 0.1, "duration": 0.2 } ],
          "haptics": [ { "type": "Heavy", "delay": 0.1 } ],
          "scalePunches": [ { "target": { "ref": "model" }, "punch": [0.2, 0.2, 0.2], "vibrato": 6 } ],
          "slowMotion": [ { "timeScale": 0.3, "duration": 0.4 } ] } } ],
    "children": [
      { "id": "model", "name": "Model", "components": [
          { "type": "AutoRotator", "fields": { "rotationSpeed": [0, 180, 0], "space": "World" } } ] },
      { "id": "cone", "name": "Cone", "components": [
          { "type": "MeshFilter" }, { "type": "VisionCone", "fields": { "angle": 60, "range": 3 } } ] } ] },
  { "id": "enemy", "name": "Follower", "transform": { "position": [5, 0, 5] }, "components": [
      { "type": "NavMeshAgent", "fields": { "speed": 2, "stoppingDistance": 0.5 } },
      { "type": "SquashAndStretch", "fields": { "minSpeedThreshold": 0, "maxStretch": 0.3 } } ] }
] })";

// Gives each test its own content folder on disk, so scenes go through the same file loading as
// real content instead of being built in code.
class PackageContentTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at the same time apart.
  // Clearing the folder first removes what an aborted run with the same id may have left.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora_package_content_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // The order of this list gives the scene indices: LoadScene(0) is the arena and LoadScene(1)
    // the misspelt scene.
    Write("build.json", R"({ "scenes": ["scenes/arena.json", "scenes/typo.json"] })");
    // Gives layer 8 the name that the floor object and the surface's walkableLayers both use.
    Write("physics_layers.json", R"({ "layers": { "8": "Floor" } })");
    Write("scenes/arena.json", kArena);
    // The sound entry has "volum" for "volume", one level below the component's own fields, so the
    // check has to reach into list entries too.
    Write("scenes/typo.json",
          R"({ "name": "Typo", "objects": [ { "id": "a", "name": "A", "components": [
        { "type": "FeedbackPlayer", "fields": { "sounds": [ { "clip": "x", "volum": 1 } ] } } ] } ] })");
  }
  // Runs after the test body, when the local TestWorld is already gone, and also after a failed
  // ASSERT, so the files outlive their reader but not the test.
  void TearDown() override { fs::remove_all(root_); }
  // Creates the parent folders first, since an ofstream does not create them. The stream is a
  // temporary, so the text is flushed and the file closed when the statement ends, before a world
  // reads it. root_ must be set by then.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  fs::path root_;
};

// Checks one or more telling values per component straight after the load, before a step can
// change them, and then runs the same scene to see the parts work together.
TEST_F(PackageContentTest, ASceneDeclaresEveryPackageComponentWithItsFields) {
  testing::TestWorld world({.contentRoot = root_, .registerTypes = {&RegisterAll}});
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  GameObject* player = GameObject::Find("Player");
  GameObject* enemy = GameObject::Find("Follower");
  // Stops the test here if either object is absent, because the lines below dereference both
  // pointers.
  ASSERT_TRUE(player && enemy);

  auto* feedback = player->GetComponent<FeedbackPlayer>();
  ASSERT_TRUE(feedback);
  ASSERT_EQ(feedback->particles.size(), 1u);
  // Compares addresses: the reference written as an object id must lead to the transform of that
  // very object in the scene.
  EXPECT_EQ(feedback->particles[0].at.Get(), &GameObject::Find("Cam Follow Target")->transform());
  EXPECT_EQ(feedback->haptics[0].type, HapticType::Heavy);
  EXPECT_EQ(feedback->scalePunches[0].vibrato, 6);
  // The scene gives the MeshFilter no fields, so the mesh it shares can only come from the
  // VisionCone beside it, and both must hold the same pointer.
  auto* cone = player->transform().Find("Cone")->gameObject().GetComponent<VisionCone>();
  ASSERT_TRUE(cone && cone->mesh());
  EXPECT_EQ(player->transform().Find("Cone")->gameObject().GetComponent<MeshFilter>()->sharedMesh(),
            cone->mesh());
  EXPECT_EQ(player->transform().Find("Model")->gameObject().GetComponent<AutoRotator>()->space,
            Space::World);
  EXPECT_TRUE(player->GetComponent<Animator>()->HasParameter("throw"));
  EXPECT_EQ(player->GetComponent<NavMeshCut>()->shape, NavCutShape::Circle);
  // "enabled" stands beside "fields" in the scene file, not inside it. A component that starts
  // disabled still gets its field values, as the shape above shows.
  EXPECT_FALSE(player->GetComponent<NavMeshCut>()->enabled());
  auto* vcam = GameObject::Find("Game Cam")->GetComponent<VirtualCamera>();
  EXPECT_EQ(vcam->priority, 12);
  EXPECT_TRUE(GameObject::Find("Game Cam")->GetComponent<CameraConfiner>()->boundingVolume);
  EXPECT_EQ(GameObject::Find("Main Camera")->GetComponent<CameraBrain>()->blendStyle,
            CameraBlendStyle::Linear);
  EXPECT_FLOAT_EQ(enemy->GetComponent<SquashAndStretch>()->maxStretch, 0.3f);

  // And it runs: the follower walks to the player, the camera sits confined above the follow point.
  auto* agent = enemy->GetComponent<NavMeshAgent>();
  // The call is accepted even if the surface is not baked yet; the path is then planned during a
  // later step.
  ASSERT_TRUE(agent->SetDestination(player->transform().position()));
  feedback->Play();
  // The follower starts at (5, 0, 5), about 7.07 m from the player, and stops 0.5 m short. That is
  // 6.57 m at 2 m/s, or about 3.3 s, so 6 s leaves room for the slow motion that Play started.
  world.StepSeconds(6.0);
  // The expected gap is the agent's stoppingDistance, not zero.
  EXPECT_NEAR(glm::distance(enemy->transform().position(), player->transform().position()), 0.5f,
              0.05f);
  // Main Camera has only a CameraBrain, so its position shows that the brain took over the pose of
  // Game Cam after confinement. The wanted y = 10 already lies inside the volume and stays, while
  // z = -8 is pulled in to -6.
  const Vector3 cam = GameObject::Find("Main Camera")->transform().position();
  EXPECT_NEAR(cam.y, 10.0f, 0.05f) << "the volume reaches from 9 to 11";
  EXPECT_NEAR(cam.z, -6.0f, 0.05f) << "the volume ends at z = -6";
  EXPECT_FALSE(world.log().Contains(LogType::Error, ""));
}

// An unknown key must fail the load instead of being skipped, or a typo in level content would
// silently leave the default value in place.
TEST_F(PackageContentTest, AMisspeltEffectFieldIsAContentError) {
  testing::TestWorld world({.contentRoot = root_, .registerTypes = {&RegisterAll}});
  const platform::Result<void> failed = world.LoadScene(1);
  ASSERT_FALSE(failed);
  // The message has to name the key, so that whoever wrote the scene can find it.
  EXPECT_NE(failed.error().find("volum"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace velmora::engine
