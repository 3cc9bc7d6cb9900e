/*
 * Turns a throw strength into one launch of the blade. The direction is settled first (stick, then
 * hand, then aim assist), the speed comes from the curve, and the blade is told its thrower after
 * the launch. AimAssist keeps no state, so other code can run the same search with its own cone
 * and origin.
 */
#include "game/slice_thrower.h"

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/transform.h"
#include "engine/packages/feedback/feedback_player.h"
#include "game/feedback.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

engine::Vector3 SliceThrower::AimCenter() const {
  return transform().position() + engine::Vector3(0, 1, 0);
}

void SliceThrower::ThrowSlicer(Slicer& slicer, float strengthPercentage) {
  // The squared length is enough to detect a zero stick. The root turns before the hand's forward
  // is read, so a hand attached below it throws the new way.
  if (throwMode == ThrowMode::JoystickDir && glm::dot(joystickThrowDir_, joystickThrowDir_) > 0)
    rotateRoot->SetRotation(engine::LookRotation(joystickThrowDir_, engine::axis::up));
  const float k = strengthToForceCurve.Evaluate(strengthPercentage);
  engine::Vector3 dir = rotateTransform->forward();
  if (useAimAssist_) {
    const float angle = throwMode == ThrowMode::JoystickDir ? maxAimAssistAngleJoystickMode
                                                            : maxAimAssistAngleRotMode;
    if (Sliceable* target = AimAssist(dir, angle, AimCenter())) {
      // Dropping y shortens the vector, so the launch normalises again: (0.6, 0.8, 0) becomes
      // (0.6, 0, 0), then (1, 0, 0).
      dir = engine::Normalized(target->transform().position() - transform().position());
      dir.y = 0;
    }
  }
  slicer.Launch(engine::Normalized(dir) * maxThrowForce * k);
  slicer.SetThrower(this);
  Thrown.Raise();
  Play(throwFeedbacks, strengthPercentage);
}

Sliceable* SliceThrower::AimAssist(engine::Vector3 direction, float maxAngle,
                                   engine::Vector3 origin) {
  Sliceable* best = nullptr;
  // The limit shrinks to the best angle so far: a 45 degree cone starts at 22.5, and after a
  // candidate at 10 one at 15 is refused.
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
