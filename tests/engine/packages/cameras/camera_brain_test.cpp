/*
 * Sets up a brain with a Camera on one object and virtual cameras on others, steps the world and
 * reads the pose that reaches the brain's transform. A virtual camera works out its own pose from
 * its follow and look targets, a confiner may limit it, and the brain picks one camera, blends
 * towards it and adds shakes on top. The tests change targets, priorities or active state between
 * steps, since the results are read after the next step.
 */
#include "engine/packages/cameras/camera_brain.h"

#include <gtest/gtest.h>

#include "engine/packages/cameras/camera_confiner.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
  EXPECT_LT(glm::length(a - b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                           << b.x << ", " << b.y << ", " << b.z << ")";
}

struct Rig {
  explicit Rig(testing::TestWorld& world)
      : brain(world.Create("Main Camera").AddComponent<CameraBrain>()),
        camera(brain.gameObject().AddComponent<Camera>()) {}
  VirtualCamera& Add(testing::TestWorld& world, const char* name, int priority, Vector3 position) {
    auto& cam = world.Create(name).AddComponent<VirtualCamera>();
    cam.priority = priority;
    cam.transform().SetPosition(position);
    return cam;
  }
  // The order of these two members matters: they are initialised as declared, and camera is
  // created on the object that brain refers to.
  CameraBrain& brain;
  Camera& camera;
};

TEST(CameraBrain, ShowsTheHighestPriorityAndBlendsWhenItChanges) {
  testing::TestWorld world({.registerTypes = {&RegisterCameraTypes}});
  Rig rig(world);
  rig.brain.blendTime = 1.0f;
  rig.brain.blendStyle = CameraBlendStyle::Linear;
  VirtualCamera& low = rig.Add(world, "game cam", 10, {0, 10, -10});
  VirtualCamera& high = rig.Add(world, "victory cam", 20, {10, 10, -10});
  high.gameObject().SetActive(false);
  world.Step();
  EXPECT_EQ(rig.brain.ActiveCamera(), &low);
  ExpectNear(rig.brain.transform().position(), {0, 10, -10});  // the first choice is a cut
  EXPECT_FALSE(rig.brain.IsBlending());

  high.gameObject().SetActive(true);
  world.StepSeconds(0.5);
  EXPECT_EQ(rig.brain.ActiveCamera(), &high);
  EXPECT_TRUE(rig.brain.IsBlending());
  // Halfway through a linear one-second blend x is midway between 0 and 10. A frame moves it by
  // about 0.17, which the tolerance of 0.2 allows for.
  EXPECT_NEAR(rig.brain.transform().position().x, 5.0f, 0.2f);
  // 0.5 s and 0.6 s together run past the one-second blend.
  world.StepSeconds(0.6);
  EXPECT_FALSE(rig.brain.IsBlending());
  ExpectNear(rig.brain.transform().position(), {10, 10, -10});

  // Hiding the victory camera hands the view back; a cut style switches at once, lens included.
  low.fieldOfView = 40.0f;
  rig.brain.blendStyle = CameraBlendStyle::Cut;
  high.gameObject().SetActive(false);
  world.Step();
  EXPECT_EQ(rig.brain.ActiveCamera(), &low);
  ExpectNear(rig.brain.transform().position(), {0, 10, -10});
  EXPECT_FLOAT_EQ(rig.camera.fieldOfView, 40.0f);
}

TEST(CameraBrain, EqualPrioritiesGoToTheCameraThatWentLiveLast) {
  testing::TestWorld world({.registerTypes = {&RegisterCameraTypes}});
  Rig rig(world);
  VirtualCamera& a = rig.Add(world, "a", 10, {1, 0, 0});
  VirtualCamera& b = rig.Add(world, "b", 10, {2, 0, 0});
  world.Step();
  EXPECT_EQ(rig.brain.ActiveCamera(), &b);
  // Switching off and on again counts as going live anew, which puts a ahead of b although b was
  // created later.
  a.SetEnabled(false);
  a.SetEnabled(true);
  world.Step();
  EXPECT_EQ(rig.brain.ActiveCamera(), &a);
}

TEST(VirtualCamera, FollowsItsTargetWithTheOffsetAndDampingAndLooksAtItsLookTarget) {
  testing::TestWorld world({.registerTypes = {&RegisterCameraTypes}});
  Rig rig(world);
  GameObject& player = world.Create("follow point");
  VirtualCamera& cam = rig.Add(world, "cam", 10, {0, 0, 0});
  cam.SetFollow(&player.transform());
  cam.SetLookAt(&player.transform());
  cam.followOffset = {0, 8, -6};
  world.Step();
  ExpectNear(cam.transform().position(), {0, 8, -6});  // snaps when it goes live
  // From (0, 8, -6) the target at the origin lies in direction (0, -8, 6).
  ExpectNear(cam.transform().forward(), glm::normalize(Vector3(0, -8, 6)));

  cam.followDamping = 0.5f;
  player.transform().SetPosition({4, 0, 0});
  world.StepSeconds(0.5);
  // One damping time closes about 63 % of the gap.
  EXPECT_NEAR(cam.transform().position().x, 4.0f * (1.0f - std::exp(-1.0f)), 0.1f);
  // 4.5 s is nine damping times, which leaves 4 * exp(-9), about 0.0005, well inside the tolerance
  // below.
  world.StepSeconds(4.0);
  ExpectNear(cam.transform().position(), {4, 8, -6}, 0.01f);
  ExpectNear(rig.brain.transform().position(), cam.transform().position());
}

TEST(CameraConfiner, KeepsTheCameraInsideItsVolume) {
  testing::TestWorld world({.registerTypes = {&RegisterCameraTypes}});
  Rig rig(world);
  GameObject& bounds = world.Create("Cam Bounds");
  auto& box = bounds.AddComponent<BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({10, 20, 10});  // x and z in -5..5
  GameObject& target = world.Create("follow point");
  VirtualCamera& cam = rig.Add(world, "cam", 10, {0, 0, 0});
  // The confiner sees the target's position plus this offset, so a target at x = 9 asks for a
  // camera at (9, 5, -3).
  cam.followOffset = {0, 5, -3};
  cam.SetFollow(&target.transform());
  auto& confiner = cam.gameObject().AddComponent<CameraConfiner>();
  confiner.SetBoundingVolume(&box);

  struct Case {
    Vector3 target, expected;
  };
  // The last case asks for (-9, 5, 6), and both x and z are pulled in to the nearest faces, giving
  // (-5, 5, 5). Height 5 stays within the box.
  const Case cases[] = {
      {{0, 0, 0}, {0, 5, -3}},   // inside: untouched
      {{9, 0, 0}, {5, 5, -3}},   // right of the volume
      {{-9, 0, 9}, {-5, 5, 5}},  // beyond a corner
  };
  for (const Case& c : cases) {
    target.transform().SetPosition(c.target);
    world.Step();
    // Within the physics engine's closest-point precision (its collision margin).
    ExpectNear(rig.brain.transform().position(), c.expected, 0.05f);
  }
  // With no volume the camera returns to its unconfined place, (-9, 0, 9) plus the offset.
  confiner.SetBoundingVolume(nullptr);
  world.Step();
  ExpectNear(rig.brain.transform().position(), {-9, 5, 6}, 0.01f);
}

TEST(CameraBrain, ShakesDecayAndLeaveThePoseExactlyWhereItWas) {
  testing::TestWorld world({.registerTypes = {&RegisterCameraTypes}});
  Rig rig(world);
  rig.Add(world, "cam", 10, {0, 10, -10});
  world.Step();
  rig.brain.AddShake({.amplitude = 0.5f, .frequency = 15.0f, .duration = 0.3f});
  rig.brain.AddShake({.amplitude = 0.2f, .frequency = 25.0f, .duration = 0.1f});
  float largest = 0;
  // Six frames cover 0.1 s, the whole of the shorter shake, and the largest offset of any frame is
  // kept because a single frame may fall near a zero crossing.
  for (int i = 0; i < 6; ++i) {
    world.Step();
    largest =
        std::max(largest, glm::length(rig.brain.transform().position() - Vector3(0, 10, -10)));
  }
  EXPECT_GT(largest, 0.05f);
  // Two shakes may add up but not exceed the sum of their amplitudes, 0.5 + 0.2.
  EXPECT_LE(largest, 0.7f + 1e-4f);
  // 0.1 s and 0.3 s pass the longer shake's 0.3 s.
  world.StepSeconds(0.3);
  EXPECT_EQ(rig.brain.ActiveShakeCount(), 0);
  ExpectNear(rig.brain.transform().position(), {0, 10, -10}, 1e-5f);
}

}  // namespace
}  // namespace velmora::engine
