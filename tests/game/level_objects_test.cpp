// Small level objects: the spin gauge, the haptic switch, the camera binding, the saw that cuts
// whatever enters it, and the double-tap relay.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/packages/cameras/camera_confiner.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/packages/haptics/haptics.h"
#include "engine/physics/mesh_collider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_image.h"
#include "game/cam_bounds_finder.h"
#include "game/double_tap_detector.h"
#include "game/haptic_toggle.h"
#include "game/mesh_cut.h"
#include "game/simple_slicer.h"
#include "game/speed_indicator.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using test::GameWorld;

// The gauge fills to the size of the spin about y divided by expectedMaxVelocity. With a maximum
// of 10, a spin of 5 or -5 gives 0.5, so the direction is dropped. A spin about x alone gives 0,
// and 12 gives 1.2, which ClampedFill brings down to 1.
TEST(SpeedIndicatorTest, ShowsTheVerticalSpinAsAShareOfTheExpectedMaximum) {
  GameWorld game;
  engine::GameObject& wheel = game.world.Create("Wheel");
  auto& body = wheel.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  // The body's own limit must lie well above the fastest row, or 12 could be cut down before the
  // gauge reads it. Drag is set to zero for the same reason: the spin should survive the step
  // unchanged.
  body.SetMaxAngularVelocity(100);
  body.SetAngularDrag(0);
  wheel.AddComponent<engine::BoxCollider>();
  auto& image = game.world.Create("Gauge").AddComponent<engine::UiImage>();
  auto& gauge = game.world.Create("Indicator").AddComponent<SpeedIndicator>();
  gauge.image = &image;
  gauge.rb = &body;
  gauge.expectedMaxVelocity = 10;
  struct Row {
    engine::Vector3 spin;
    float clamped;
  };
  for (Row r :
       {Row{{0, 5, 0}, 0.5f}, Row{{0, -5, 0}, 0.5f}, Row{{3, 0, 0}, 0}, Row{{0, 12, 0}, 1}}) {
    body.SetAngularVelocity(r.spin);
    game.world.Step();
    EXPECT_NEAR(image.ClampedFill(), r.clamped, 1e-3) << r.spin.x << " " << r.spin.y;
  }
}

// Both zeros, NaN and infinity are refused alike. Infinity needs its own row because 5 / infinity
// is a plain 0: the gauge would look right while the wrong setting went unreported.
TEST(SpeedIndicatorTest, AMaximumThatIsNoNumberLeavesTheGaugeEmptyWithOneErrorLine) {
  for (const float maximum : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()}) {
    GameWorld game;
    engine::GameObject& wheel = game.world.Create("Wheel");
    auto& body = wheel.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetMaxAngularVelocity(100);
    wheel.AddComponent<engine::BoxCollider>();
    auto& image = game.world.Create("Gauge").AddComponent<engine::UiImage>();
    // Starts half full, so that an empty gauge afterwards proves the indicator wrote the zero
    // itself.
    image.fillAmount = 0.5f;
    auto& gauge = game.world.Create("Indicator").AddComponent<SpeedIndicator>();
    gauge.image = &image;
    gauge.rb = &body;
    gauge.expectedMaxVelocity = maximum;
    body.SetAngularVelocity({0, 5, 0});
    // The capture begins before the first step. Three frames then run with the same bad value, and
    // exactly one error may come out of them, so the report must not repeat each frame.
    engine::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) game.world.Step();
    // Reads the raw field and not ClampedFill, which could hide a value outside the range.
    EXPECT_EQ(image.fillAmount, 0.0f) << maximum;
    const std::vector<std::string> errors = log.messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << maximum;
    EXPECT_NE(errors[0].find("'Indicator': expectedMaxVelocity must be a non-zero number"),
              std::string::npos)
        << errors[0];
  }
}

// The setting is static and outlives a switch, so a second switch must take its picture from it
// when it wakes. The two Toggle calls cancel out and leave haptics on for later tests in this
// process.
TEST(HapticToggleTest, FlipsTheProcessWideSettingAndANewSwitchShowsIt) {
  GameWorld game;
  auto on = std::make_unique<engine::Sprite>();
  auto off = std::make_unique<engine::Sprite>();
  // The object stays inactive until the sprites and image are set, because the switch shows its
  // state on waking and needs them by then.
  auto make = [&] {
    engine::GameObject& go = game.world.Create("Haptic Switch");
    go.SetActive(false);
    auto& image = go.AddComponent<engine::UiImage>();
    auto& toggle = go.AddComponent<HapticToggle>();
    toggle.enabledSprite = on.get();
    toggle.disabledSprite = off.get();
    toggle.image = &image;
    go.SetActive(true);
    return &toggle;
  };
  HapticToggle* first = make();
  ASSERT_TRUE(HapticToggle::toggled());  // on at the start of the application
  EXPECT_EQ(first->image->sprite, on.get());
  EXPECT_TRUE(engine::Haptics::IsActive());
  first->Toggle();
  EXPECT_EQ(first->image->sprite, off.get());
  EXPECT_FALSE(engine::Haptics::IsActive());
  HapticToggle* second = make();  // the next scene's switch
  EXPECT_EQ(second->image->sprite, off.get());
  second->Toggle();
  EXPECT_TRUE(HapticToggle::toggled());
  EXPECT_TRUE(engine::Haptics::IsActive());
}

// The finder is added last and no step follows, so the binding happens while it is being added.
// The tagged objects, the virtual camera and the confiner must all exist before that.
TEST(CamBoundsFinderTest, BindsTheCameraToTheTaggedBoundsAndFollowPoint) {
  GameWorld game;
  engine::GameObject& bounds = game.world.Create("Bounds");
  bounds.SetTag("Cam Bounds");
  auto& box = bounds.AddComponent<engine::BoxCollider>();
  box.SetIsTrigger(true);
  engine::GameObject& follow = game.world.Create("Follow");
  follow.SetTag("Cam Follow Target");
  engine::GameObject& cam = game.world.Create("Camera");
  auto& vcam = cam.AddComponent<engine::VirtualCamera>();
  auto& confiner = cam.AddComponent<engine::CameraConfiner>();
  cam.AddComponent<CamBoundsFinder>();
  EXPECT_TRUE(vcam.follow == &follow.transform());
  EXPECT_TRUE(confiner.boundingVolume == &box);
}

// The saw's zone spans y 0 to 2, and both objects fall into it from y = 4. Crate and ghost carry
// box colliders, so a mesh collider in this world marks a piece made by a cut.
TEST(SimpleSlicerTest, CutsMeshObjectsThatEnterItIncludingEarlierPiecesAndSparesTheRest) {
  GameWorld game;
  engine::GameObject& saw = game.world.Create("Saw");
  saw.transform().SetPosition({0, 1, 0});
  auto& zone = saw.AddComponent<engine::BoxCollider>();
  zone.SetSize({2, 2, 2});
  zone.SetIsTrigger(true);
  engine::GameObject& normal = game.world.Create("Normal");
  normal.transform().SetParent(&saw.transform(), false);
  normal.transform().SetLocalEulerAngles({90, 0, 0});  // up turned along z: the plane z = 0
  auto& slicer = saw.AddComponent<SimpleSlicer>();
  slicer.sliceForce = 5;
  slicer.sliceMaxTorque = 0;
  slicer.normalTransform = &normal.transform();

  // Returns a handle, not a reference: the saw may destroy the object, and the handle then tests
  // false.
  auto drop = [&](const char* name, bool withMesh, float z) {
    engine::GameObject& go = game.world.Create(name);
    go.transform().SetPosition({0, 4, z});
    if (withMesh) go.AddComponent<engine::MeshFilter>().primitive = engine::PrimitiveType::Cube;
    go.AddComponent<engine::Rigidbody>();
    go.AddComponent<engine::BoxCollider>();
    return engine::Handle<engine::GameObject>(&go);
  };
  auto crate = drop("Crate", true, 0);
  auto ghost = drop("No Mesh", false, 0.6f);
  game.world.StepSeconds(1.0);
  EXPECT_FALSE(crate);
  EXPECT_TRUE(ghost);
  auto pieces = engine::FindObjectsOfType<engine::MeshCollider>();
  ASSERT_GE(pieces.size(), 2u);  // pieces made inside the saw may be cut again at once
  // Cutting a piece removes one mesh collider and adds at least two, so a single further cut must
  // leave more than this count.
  const std::size_t before = pieces.size();

  // A piece thrown back into the saw is cut again.
  engine::GameObject& piece = pieces[0]->gameObject();
  engine::Handle<engine::GameObject> pieceHandle(&piece);
  // Back in along x, straddling the plane again.
  const engine::Vector3 centre = CuttableMeshOf(piece)->mesh()->ComputeBounds().Center();
  // With no rotation, shifting by -centre.z puts the middle of the mesh on the plane z = 0. A
  // piece centred at z = 0.25 is placed at -0.25, so the plane runs through it. x = 5 is outside
  // the zone, so the piece has to enter again.
  piece.transform().SetPositionAndRotation({5, 1, -centre.z}, engine::IdentityRotation());
  // Without gravity or spin the piece keeps its height and stays across the plane on its way in.
  // At 10 units a second it reaches the zone well within the second that follows.
  piece.GetComponent<engine::Rigidbody>()->SetUseGravity(false);
  piece.GetComponent<engine::Rigidbody>()->SetAngularVelocity({0, 0, 0});
  piece.GetComponent<engine::Rigidbody>()->SetVelocity({-10, 0, 0});
  game.world.StepSeconds(1.0);
  EXPECT_FALSE(pieceHandle);
  EXPECT_GT(engine::FindObjectsOfType<engine::MeshCollider>().size(), before);
}

TEST(DoubleTapDetectorTest, RaisesOncePerDoubleTap) {
  GameWorld game;
  auto& detector = game.world.Create("Detector").AddComponent<DoubleTapDetector>();
  int raised = 0;
  detector.onDoubleTap.AddListener([&] { ++raised; });
  // A step follows both the press and the release, so the detector gets a frame to see each of
  // them.
  auto tap = [&] {
    engine::Touch::InjectDown(3, {100, 100});
    game.world.Step();
    engine::Touch::InjectUp(3);
    game.world.Step();
  };
  tap();
  EXPECT_EQ(raised, 0);
  tap();
  EXPECT_EQ(raised, 1);
  tap();  // a third tap in the row starts the next pair
  EXPECT_EQ(raised, 1);
  // Without this pause the next tap would pair with the third one and raise the event a tap too
  // early.
  game.world.StepSeconds(1.0);  // a pause ends the row
  tap();
  EXPECT_EQ(raised, 1);
  tap();
  EXPECT_EQ(raised, 2);
}

}  // namespace
}  // namespace velmora::game
