// The aim preview against the real flight, on the shipped bank-shot level (walls and two angled
// bumpers): for throws straight at walls, at the bumpers from several sides, with aim assist off
// and on, the first thing the physics makes the blade touch is where the preview said, and the
// blade leaves it the way the preview drew. The line is shown only while the player charges with
// the blade in hand, through the real input, and follows the charge and the stick.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "app/types/register_all_types.h"
#include "engine/engine.h"
#include "engine/layers.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/testing/test_world.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "game/throw_preview.h"
#include "game_test_support.h"
#include "shipped_level.h"

namespace velmora::game {
namespace {

using engine::Vector3;

// Notes the blade's first contact with anything but the floor, and its velocity once the step
// that reported it (and the blade's own bounce) is over.
class FirstContact : public engine::Behaviour {
 public:
  std::optional<Vector3> point;
  std::optional<Vector3> normal;
  std::optional<Vector3> velocityAfter;
  std::string what;

 protected:
  void FixedUpdate() override {
    if (point && !velocityAfter) velocityAfter = GetComponent<engine::Rigidbody>()->velocity();
  }
  void OnCollisionEnter(const engine::Collision& collision) override {
    if (point || !collision.gameObject() || collision.contactCount() == 0) return;
    if (collision.gameObject()->layer() == engine::LayerMask::NameToLayer("Floor")) return;
    point = collision.GetContact(0).point;
    normal = collision.GetContact(0).normal;
    what = collision.gameObject()->name();
  }
};

float FlatAngle(Vector3 a, Vector3 b) {
  a.y = 0;
  b.y = 0;
  return engine::Angle(a, b);
}

class ThrowPreviewTest : public test::ShippedLevel {
 protected:
  ThrowPreviewTest() : ShippedLevel(2) {}

  static ThrowPreview& preview() { return *engine::FindObjectOfType<ThrowPreview>(); }

  // The player at `stand` with the blade in hand, aiming along `dir` on the floor.
  void Ready(Vector3 stand, Vector3 dir) {
    player().transform().SetPosition(stand);
    blade().body().SetVelocity(Vector3(0.0f));
    world.Step();
    Hand();
    player().thrower->SetJoystickThrowDir(engine::Normalized(dir));
    world.Step();
  }
};

struct Throw {
  const char* name;
  Vector3 stand;
  Vector3 aim;  // a point on the floor the stick points at
  float strength;
  bool aimAssist;
};

// Each throw is predicted, then made with the same numbers, and the physics runs: the first
// contact and the way off it agree with the prediction. With aim assist the throws go through a
// target (cut on the way) into the cover behind it; off a bumper the bounce bends towards the
// nearest target whatever the switch says.
TEST_F(ThrowPreviewTest, TheFirstContactAndTheWayOffItAreWhereThePreviewSaid) {
  const Throw throws[] = {
      {"straight at the cover", {0, 0, 2}, {0, 0, 11}, 1.0f, false},
      {"straight at the east wall", {0, 0, -6}, {7, 0, -6}, 0.6f, false},
      {"slanting at the west wall", {2, 0, -8}, {-6, 0, -3}, 1.0f, false},
      {"slanting at the south wall, weak", {-1, 0, -6}, {-3, 0, -11}, 0.0f, false},
      {"west bumper, head on", {-1.5f, 0, 2.6f}, {-5.3f, 0, 4}, 1.0f, false},
      {"west bumper from the south", {-2, 0, -5}, {-5.3f, 0, 4}, 1.0f, false},
      {"west bumper from far south-east", {3, 0, -8}, {-5.3f, 0, 4.8f}, 0.8f, false},
      {"east bumper from the south-west", {-3, 0, -6}, {5.3f, 0, 4}, 1.0f, false},
      {"east bumper from close by", {3, 0, 1}, {5.3f, 0, 4}, 0.5f, false},
      {"aim assist: through the middle target", {0, 0, -6}, {0.8f, 0, 1}, 1.0f, true},
      {"aim assist: nothing in the cone", {0, 0, -6}, {6, 0, -2}, 1.0f, true},
      {"aim assist: east bumper", {-3, 0, -6}, {5.3f, 0, 4}, 1.0f, true},
  };
  float worstPoint = 0;
  float worstAngle = 0;
  for (const Throw& t : throws) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(world.LoadScene(2));
    world.Step();
    Ready(t.stand, t.aim - t.stand);
    player().thrower->SetUseAimAssist(t.aimAssist);
    Slicer& b = blade();
    const ThrowPath path = PredictThrowPath(b, player().thrower->PlanThrow(b, t.strength));
    ASSERT_TRUE(path.contact);
    auto& log = b.gameObject().AddComponent<FirstContact>();
    player().thrower->ThrowSlicer(b, t.strength);
    player().catcher->currentSlicer.Reset();
    for (int frame = 0; frame < 240 && !log.velocityAfter; ++frame) world.Step();
    ASSERT_TRUE(log.velocityAfter) << "the blade touched nothing";
    EXPECT_EQ(log.what, path.contact->collider ? path.contact->collider->gameObject().name() : "");
    const float miss = glm::distance(*log.point, path.contact->point);
    const float turn = FlatAngle(*log.velocityAfter, path.contact->velocityOut);
    EXPECT_LT(miss, 0.05f) << "the first contact is " << miss << " m from the preview's";
    EXPECT_LT(turn, 3.0f) << "the blade leaves " << turn << " degrees off the preview's way";
    worstPoint = std::max(worstPoint, miss);
    worstAngle = std::max(worstAngle, turn);
  }
  std::printf("preview against the flight: first contacts within %.3f m, ways off within %.2f deg\n",
              worstPoint, worstAngle);
}

// Through the real input: the line is hidden until the player charges with the blade in hand,
// starts at the hand, follows the stick and the charge, shows the throw the release then makes,
// and is hidden again once the blade is gone.
TEST_F(ThrowPreviewTest, TheLineShowsWhileChargingAndFollowsTheStickAndTheCharge) {
  auto* stick = engine::FindObjectOfType<engine::FixedJoystick>();
  ASSERT_NE(stick, nullptr);
  Ready({-2, 0, -5}, {0, 0, 1});
  auto* line = preview().line.Get();
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(preview().shown());
  EXPECT_FALSE(line->enabled());

  // The thumb on the stick, pushed inside the character's dead zone: it aims without walking.
  auto towards = [&](Vector3 target) {
    const Vector3 d = engine::Normalized(target - player().transform().position());
    return stick->CenterPixels() + glm::vec2(d.x, -d.z) * stick->RadiusPixels() * 0.22f;
  };
  engine::Touch::InjectDown(0, stick->CenterPixels());
  world.Step(2);
  ASSERT_TRUE(player().charging());
  EXPECT_TRUE(preview().shown());
  EXPECT_TRUE(line->enabled());
  EXPECT_LT(glm::distance(Vector3(line->positions.front().x, 0, line->positions.front().z),
                          Vector3(player().thrower->rotateTransform->position().x, 0,
                                  player().thrower->rotateTransform->position().z)),
            0.05f)
      << "the line starts at the hand";

  engine::Touch::InjectMove(0, towards({-5.3f, 0, 4}));
  world.Step(20);
  ASSERT_TRUE(preview().path().contact);
  EXPECT_TRUE(preview().path().contact->bumper) << "aimed at the west bumper";
  const Vector3 atBumper = preview().path().contact->point;
  EXPECT_EQ(line->positionCount(), 3) << "to the bumper and a short way off it";

  engine::Touch::InjectMove(0, towards({6, 0, -5}));
  world.Step(20);
  ASSERT_TRUE(preview().path().contact);
  EXPECT_FALSE(preview().path().contact->bumper) << "turned to the east wall";
  EXPECT_GT(glm::distance(atBumper, preview().path().contact->point), 5.0f);

  engine::Touch::InjectMove(0, towards({-5.3f, 0, 4}));
  world.Step(60);
  const float before = player().ChargeRatio();
  world.Step(30);
  EXPECT_GT(player().ChargeRatio(), before);
  const ThrowPath shown = preview().path();
  ASSERT_TRUE(shown.contact);
  auto& log = blade().gameObject().AddComponent<FirstContact>();
  engine::Touch::InjectUp(0);
  world.Step();
  EXPECT_FALSE(player().IsHoldingSlicer());
  EXPECT_FALSE(preview().shown());
  EXPECT_FALSE(line->enabled());
  for (int frame = 0; frame < 240 && !log.velocityAfter; ++frame) world.Step();
  ASSERT_TRUE(log.velocityAfter);
  EXPECT_EQ(log.what, "Bumper West");
  EXPECT_LT(glm::distance(*log.point, shown.contact->point), 0.05f);
  EXPECT_LT(FlatAngle(*log.velocityAfter, shown.contact->velocityOut), 3.0f);
}

// A throw too weak to reach anything ends where the blade comes to rest, further the longer the
// charge; the resting point is near where the real blade stops.
TEST_F(ThrowPreviewTest, AWeakThrowEndsWhereTheBladeComesToRestFurtherWithMoreCharge) {
  ASSERT_TRUE(world.LoadScene(1));
  world.Step();
  for (Sliceable* target : engine::FindObjectsOfType<Sliceable>())
    target->gameObject().SetActive(false);
  Ready({0, 0, -9}, {0, 0, 1});
  Slicer& b = blade();
  float last = -100;
  for (const float strength : {0.0f, 0.1f, 0.2f}) {
    const ThrowPath path = PredictThrowPath(b, player().thrower->PlanThrow(b, strength));
    ASSERT_FALSE(path.contact) << "strength " << strength << " reaches the north wall";
    EXPECT_GT(path.centres.back().z, last + 0.3f);
    last = path.centres.back().z;
  }
  const ThrowPath path = PredictThrowPath(b, player().thrower->PlanThrow(b, 0.2f));
  player().thrower->ThrowSlicer(b, 0.2f);
  player().catcher->currentSlicer.Reset();
  world.StepSeconds(4);
  std::printf("a weak throw rests at z %.2f, the preview said %.2f\n", b.transform().position().z,
              path.centres.back().z);
  EXPECT_NEAR(b.transform().position().z, path.centres.back().z, 0.5f);
}

}  // namespace
}  // namespace velmora::game
