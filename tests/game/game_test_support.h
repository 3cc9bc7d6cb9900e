#pragma once
// Small scenes built in code for the gameplay rule tests: a floor, a joystick, the blade, the
// player character with its hand, targets and enemies, and a recorder of effect bundles.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/packages/animator/animator.h"
#include "engine/packages/auto_rotator/auto_rotator.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/testing/test_world.h"
#include "game/enemy.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/register_game_types.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::game {

// Reaches the blade's contact steps directly, so rules can be tested without arranging contacts.
class SlicerTestAccess {
 public:
  static void Touch(Slicer& s, engine::GameObject& hit) { s.TryCatchOrSlice(hit); }
  static void Bounce(Slicer& s, engine::Vector3 dir, float force) { s.Bounce(dir, force); }
};

namespace test {

constexpr int kFloorLayer = 8;
constexpr int kBumperLayer = 9;

// Counts plays and stops of effect bundles by the player's name.
class FeedbackLog {
 public:
  FeedbackLog() {
    engine::FeedbackPlayer::OnSound.Add(this, &FeedbackLog::OnSound);
    engine::FeedbackPlayer::OnStop.Add(this, &FeedbackLog::OnStop);
  }
  ~FeedbackLog() {
    engine::FeedbackPlayer::OnSound.RemoveAll(this);
    engine::FeedbackPlayer::OnStop.RemoveAll(this);
  }
  int plays(const std::string& name) const { return Count(played, name); }
  int stops(const std::string& name) const { return Count(stopped, name); }
  std::vector<std::string> played;  // clip names, in order
  std::vector<std::int64_t> stoppedIds;
  std::vector<std::string> stopped;

 private:
  void OnSound(const engine::SoundRequest& r) { played.push_back(r.clip); }
  void OnStop(std::int64_t id) {
    stoppedIds.push_back(id);
    for (engine::GameObject* go : engine::FindObjectsOfType<engine::GameObject>(true))
      for (auto* f : go->GetComponents<engine::FeedbackPlayer>())
        if (f->instanceId() == id) stopped.push_back(f->sounds.empty() ? "" : f->sounds[0].clip);
  }
  static int Count(const std::vector<std::string>& v, const std::string& name) {
    int n = 0;
    for (const auto& s : v) n += s == name;
    return n;
  }
};

// An effect bundle with one sound named `name`, on its own object.
inline engine::FeedbackPlayer& MakeFeedback(engine::testing::TestWorld& world,
                                            const std::string& name) {
  engine::GameObject& go = world.Create(name);
  auto& f = go.AddComponent<engine::FeedbackPlayer>();
  engine::SoundFeedback sound;
  sound.clip = name;
  f.sounds.push_back(sound);
  return f;
}

inline engine::AnimationCurve LinearCurve() {
  return engine::AnimationCurve::Linear(0, 0, 2, 2);
}

// The game's world: the types registered, the physics layers named, touch input hooked up.
class GameWorld {
 public:
  GameWorld() : world(Options()) {
    auto& layers = world.runtime().content().layers();
    layers.SetName(kFloorLayer, "Floor");
    layers.SetName(kBumperLayer, "Bumper");
    engine::TouchSystem::Of(world.runtime());
    engine::Touch::ReleaseAll();
    world.Step();  // lets go of fingers an earlier test left down
    Gameloop::GameEnded = false;
  }
  ~GameWorld() { engine::Touch::ReleaseAll(); }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o;
    o.registerTypes = {&RegisterGameTypes};
    return o;
  }

  engine::GameObject& Floor() {
    engine::GameObject& floor = world.Create("Floor");
    floor.SetLayer(kFloorLayer);
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().SetSize({60, 1, 60});
    return floor;
  }

  engine::FixedJoystick& Joystick() {
    return world.Create("Joystick").AddComponent<engine::FixedJoystick>();
  }

  // A blade at `position`, resting without gravity until its first launch (as the level content
  // has it), with a solid and a larger trigger sphere, a spinning model and a trail.
  Slicer& Blade(engine::Vector3 position) {
    engine::GameObject& go = world.Create("Blade");
    go.transform().SetPosition(position);
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    auto& solid = go.AddComponent<engine::SphereCollider>();
    solid.SetRadius(0.3f);
    auto& sensor = go.AddComponent<engine::SphereCollider>();
    sensor.SetRadius(0.6f);
    sensor.SetIsTrigger(true);
    auto& trail = go.AddComponent<engine::TrailRenderer>();
    engine::GameObject& model = world.Create("Blade Model");
    model.transform().SetParent(&go.transform(), false);
    auto& rotator = model.AddComponent<engine::AutoRotator>();
    engine::GameObject& marker = world.Create("Pickup Marker");
    marker.transform().SetParent(&go.transform(), false);
    // Fields are set before the Slicer wakes, as content would set them.
    go.SetActive(false);
    auto& slicer = go.AddComponent<Slicer>();
    slicer.rotator = &rotator;
    slicer.floorCollider = &solid;
    slicer.trail = &trail;
    slicer.pickupIndicator = &marker;
    slicer.bounceFeedbacks = &MakeFeedback(world, "bounce");
    slicer.firstHitFeedbacks = &MakeFeedback(world, "firstHit");
    slicer.impactData = {5, 0.5f, 3, 2};
    go.SetActive(true);
    return slicer;
  }

  // A thrower and catcher on `owner`, with a hand one metre ahead under a turning root.
  void Hands(engine::GameObject& owner, SliceThrower*& thrower, SliceCatcher*& catcher) {
    engine::GameObject& root = world.Create(owner.name() + " Rotate Root");
    root.transform().SetParent(&owner.transform(), false);
    engine::GameObject& hand = world.Create(owner.name() + " Hand");
    hand.transform().SetParent(&root.transform(), false);
    hand.transform().SetLocalPosition({0, 1, 1});
    thrower = &owner.AddComponent<SliceThrower>();
    thrower->rotateRoot = &root.transform();
    thrower->rotateTransform = &hand.transform();
    thrower->strengthToForceCurve = LinearCurve();
    catcher = &owner.AddComponent<SliceCatcher>();
    catcher->rotateRoot = &root.transform();
    catcher->rotateTransform = &hand.transform();
  }

  struct Player {
    NonPhysicsCharacter* character;
    SliceThrower* thrower;
    SliceCatcher* catcher;
    engine::Transform* camFollow;
    engine::Animator* animator;
  };

  // The player character at `position` (needs the blade and the joystick to exist first).
  Player MakePlayer(engine::Vector3 position, SummonStyle style = SummonStyle::Hold) {
    engine::GameObject& go = world.Create("Player");
    go.SetTag("Player");
    go.transform().SetPosition(position);
    auto& cc = go.AddComponent<engine::CharacterController>();
    cc.SetCenter({0, 1, 0});
    Player p{};
    Hands(go, p.thrower, p.catcher);
    auto* gfx = &world.Create("Graphics");
    gfx->transform().SetParent(&go.transform(), false);
    p.animator = &gfx->AddComponent<engine::Animator>();
    p.animator->AddParameter("Run", engine::AnimatorParameterType::Bool);
    p.animator->AddParameter("Dance", engine::AnimatorParameterType::Bool);
    p.animator->AddParameter("Throw", engine::AnimatorParameterType::Trigger);
    p.animator->AddParameter("Charge", engine::AnimatorParameterType::Trigger);
    auto* arrow = &world.Create("Direction Indicator");
    arrow->transform().SetParent(&go.transform(), false);
    p.camFollow = &world.Create("Cam Follow Target").transform();
    go.SetActive(false);  // wake the character once its fields are set
    auto& c = go.AddComponent<NonPhysicsCharacter>();
    c.runAnimKey = "Run";
    c.throwAnimKey = "Throw";
    c.chargeAnimKey = "Charge";
    c.thrower = p.thrower;
    c.catcher = p.catcher;
    c.directionIndicator = &arrow->transform();
    c.rotateRoot = p.thrower->rotateRoot;
    c.graphicsContainer = &gfx->transform();
    c.characterController = &cc;
    c.moveSpeed = 4;
    c.moveSpeedCharging = 6;
    c.summonStyle = style;
    c.summonStartDelay = 0.5f;
    c.slicerSummonDelay = 1.0f;
    c.summonFeedback = &MakeFeedback(world, "summon");
    c.maxChargeFeedbacks = &MakeFeedback(world, "maxCharge");
    c.maxChargeThrowFeedbacks = &MakeFeedback(world, "maxChargeThrow");
    c.camFollowTarget = p.camFollow;
    p.catcher->character = &c;
    go.SetActive(true);
    p.character = &c;
    return p;
  }

  // A static cuttable box at `position` (runtime cut of its own cube mesh by default).
  Sliceable& Target(const std::string& name, engine::Vector3 position, int hits = 1) {
    engine::GameObject& go = world.Create(name);
    go.transform().SetPosition(position);
    go.AddComponent<engine::MeshFilter>().primitive = engine::PrimitiveType::Cube;
    go.AddComponent<engine::MeshRenderer>();
    go.AddComponent<engine::BoxCollider>();
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    go.SetActive(false);
    auto& s = go.AddComponent<Sliceable>();
    s.hits = hits;
    s.useRuntimeSlicing = true;
    s.rigidbody = &body;
    go.SetActive(true);
    return s;
  }

  // Holds the blade in `catcher` through the blade's own contact handling.
  static void Give(Slicer& blade, SliceCatcher& catcher) {
    SlicerTestAccess::Touch(blade, catcher.gameObject());
  }

  engine::testing::TestWorld world;
};

}  // namespace test
}  // namespace velmora::game
