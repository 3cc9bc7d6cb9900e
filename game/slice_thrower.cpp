/*
 * Launches the blade from a thrower's hand. ThrowSlicer takes the hand's direction, lets AimAssist
 * replace it, scales it by the strength curve and hands the velocity to the blade; LaunchPoint
 * then pulls the start back when a solid collider lies between thrower and hand. AimAssist is
 * static and keeps no state, so the blade's bounce can call it with its own origin and angle.
 */
#include "game/slice_thrower.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/transform.h"
#include "game/feedback.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {
// The blade's solid sphere, in world metres (0 when it has none).
float BladeRadius(const Slicer& slicer) {
  const auto* sphere = dynamic_cast<const engine::SphereCollider*>(slicer.floorCollider.Get());
  if (!sphere) return 0;
  const engine::Vector3 s = sphere->transform().lossyScale();
  // The largest axis counts, so a non-uniform scale does not make the radius too small: 0.5 under
  // scale (1, 2, 1) becomes 1.
  return sphere->radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}
}  // namespace

engine::Vector3 SliceThrower::AimCenter() const {
  return transform().position() + engine::Vector3(0, 1, 0);
}

void SliceThrower::ThrowSlicer(Slicer& slicer, float strengthPercentage) {
  // The turn has to come before forward() is read below, otherwise a hand that hangs under
  // rotateRoot would still throw along its old heading.
  if (throwMode == ThrowMode::JoystickDir && glm::dot(joystickThrowDir_, joystickThrowDir_) > 0)
    rotateRoot->SetRotation(engine::LookRotation(joystickThrowDir_, engine::axis::up));
  const float k = strengthToForceCurve.Evaluate(strengthPercentage);
  engine::Vector3 dir = rotateTransform->forward();
  if (useAimAssist_) {
    const float angle = throwMode == ThrowMode::JoystickDir ? maxAimAssistAngleJoystickMode
                                                            : maxAimAssistAngleRotMode;
    if (Sliceable* target = AimAssist(dir, angle, AimCenter())) {
      // The cone is tested from AimCenter, but the new course runs from the thrower's own origin.
      // Dropping y shortens the vector, so Launch gets it normalised again; otherwise a height
      // difference would cost speed.
      dir = engine::Normalized(target->transform().position() - transform().position());
      dir.y = 0;
    }
  }
  slicer.Launch(engine::Normalized(dir) * maxThrowForce * k);
  // Launch has already detached the blade with its world pose kept, so this is still the hand's
  // position.
  const engine::Vector3 hand = slicer.transform().position();
  if (const engine::Vector3 from = LaunchPoint(hand, BladeRadius(slicer)); from != hand)
    slicer.transform().SetPosition(from);
  slicer.SetThrower(this);
  Thrown.Raise();
  Play(throwFeedbacks, strengthPercentage);
}

engine::Vector3 SliceThrower::LaunchPoint(engine::Vector3 hand, float radius) const {
  const engine::Vector3 from(transform().position().x, hand.y, transform().position().z);
  const engine::Vector3 way = hand - from;
  const float length = glm::length(way);
  if (length < 1e-4f) return hand;
  const engine::Vector3 dir = way / length;
  // The probe runs one radius past the hand, because the blade's surface reaches that far.
  float free = length + radius;
  for (const engine::RaycastHit& hit :
       engine::Physics::RaycastAll(from, dir, length + radius, engine::kDefaultRaycastLayers,
                                   engine::QueryTriggerInteraction::Ignore)) {
    // The thrower's own body and the blade itself are no obstacle.
    if (hit.collider->transform().IsChildOf(transform())) continue;
    if (hit.collider->GetComponentInParent<Slicer>()) continue;
    free = std::min(free, hit.distance);
  }
  if (free >= length + radius) return hand;
  // Never inside the thrower's own capsule: a body there would push the character out of it,
  // through whatever it stands against. Against a wall that leaves the blade touching the wall,
  // which sends it back.
  float body = 0;
  if (const auto* capsule = GetComponent<engine::CharacterController>()) {
    const engine::Vector3 s = capsule->transform().lossyScale();
    body = capsule->radius() * std::max(std::abs(s.x), std::abs(s.z)) + radius + 0.02f;
  }
  // With the hand 1 m out, radius 0.2 and body 0.72, a wall at 1.1 puts the blade at 0.9; a wall
  // at 0.5 would give 0.3, which is raised to 0.72. The outer min keeps the start from passing the
  // hand.
  return from + dir * std::min(length, std::max(body, free - radius));
}

Sliceable* SliceThrower::AimAssist(engine::Vector3 direction, float maxAngle,
                                   engine::Vector3 origin) {
  Sliceable* best = nullptr;
  // Half the opening, since angles are measured from the cone's axis. The limit shrinks with every
  // better match: from 45, candidates at 20, 10 and 10 degrees leave the first of the two at 10.
  float limit = maxAngle * 0.5f;
  for (Sliceable* candidate : engine::FindObjectsOfType<Sliceable>()) {
    const float a = engine::Angle(candidate->transform().position() - origin, direction);
    if (a < limit) {
      best = candidate;
      limit = a;
    }
  }
  return best;
}

void SliceThrower::Reflect(platform::TypeBuilder<SliceThrower>& t) {
  t.Base<engine::Behaviour>()
      .Field("throwMode", &SliceThrower::throwMode)
      .Field("rotateTransform", &SliceThrower::rotateTransform)
      .Field("rotateRoot", &SliceThrower::rotateRoot)
      .Field("maxThrowForce", &SliceThrower::maxThrowForce)
      .Field("maxAimAssistAngleRotMode", &SliceThrower::maxAimAssistAngleRotMode)
      .Field("maxAimAssistAngleJoystickMode", &SliceThrower::maxAimAssistAngleJoystickMode)
      .Field("strengthToForceCurve", &SliceThrower::strengthToForceCurve)
      .Field("throwFeedbacks", &SliceThrower::throwFeedbacks)
      .Method("SetUseAimAssist", &SliceThrower::SetUseAimAssist);
}

}  // namespace velmora::game
