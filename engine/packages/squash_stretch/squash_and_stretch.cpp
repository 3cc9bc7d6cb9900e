/*
 * Stretches a target along its motion and squashes it across. Awake records the rest scale; each
 * LateUpdate then measures a velocity, lets StretchFor turn its speed into a wanted stretch, eases
 * `stretch_` towards that and writes the rest scale times DeformationScale. The result is computed
 * from the rest scale and not from the current one, so deformations do not pile up.
 */
#include "engine/packages/squash_stretch/squash_and_stretch.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/register_types.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void SquashAndStretch::Reflect(platform::TypeBuilder<SquashAndStretch>& type) {
  type.Base<Behaviour>()
      .Field("target", &SquashAndStretch::target)
      .Field("minSpeedThreshold", &SquashAndStretch::minSpeedThreshold)
      .Field("maxSpeed", &SquashAndStretch::maxSpeed)
      .Field("maxStretch", &SquashAndStretch::maxStretch)
      .Field("smoothing", &SquashAndStretch::smoothing);
}

void RegisterSquashStretchTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  RegisterPhysicsTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.squash_stretch");
  if (!assembly) return;
  assembly->Type<SquashAndStretch>("SquashAndStretch");
}

float SquashAndStretch::StretchFor(float speed) const {
  if (speed < minSpeedThreshold || maxStretch <= 0.0f) return 1.0f;
  const float span = maxSpeed - minSpeedThreshold;
  // With the default fields, 10.5 m/s is halfway from 1 to 20, giving 1.2. If `maxSpeed` is not
  // above the threshold, the full stretch applies from the threshold on, without a division by
  // zero.
  const float t = span > 0.0f ? std::clamp((speed - minSpeedThreshold) / span, 0.0f, 1.0f) : 1.0f;
  return 1.0f + maxStretch * t;
}

Vector3 SquashAndStretch::DeformationScale(Vector3 d, float s) {
  const float length = glm::length(d);
  if (length <= 1e-6f || s <= 0.0f) return Vector3(1.0f);
  d /= length;
  // A stretch of 1.44 along x gives q = 0.833 and factors (1.44, 0.833, 0.833), whose product is
  // 1.
  const float q = 1.0f / std::sqrt(s);
  return Vector3(q + (s - q) * d.x * d.x, q + (s - q) * d.y * d.y, q + (s - q) * d.z * d.z);
}

Transform* SquashAndStretch::Target() const {
  return target ? target.Get() : &transform();
}

Rigidbody* SquashAndStretch::Body() {
  if (Rigidbody* body = body_.Get()) return body;
  body_ = GetComponent<Rigidbody>();
  return body_.Get();
}

void SquashAndStretch::Awake() {
  if (Transform* t = Target()) restScale_ = t->localScale();
  awake_ = true;
}

void SquashAndStretch::OnEnable() {
  // Forgets the old position, so a move made while disabled is not read as one frame's velocity.
  hasLast_ = false;
}

void SquashAndStretch::OnDisable() {
  stretch_ = 1.0f;
  // Before Awake, `restScale_` is still its default of 1 and would overwrite the target's real
  // scale.
  if (Transform* t = Target(); t && awake_) t->SetLocalScale(restScale_);
}

void SquashAndStretch::LateUpdate() {
  Transform* t = Target();
  if (!t) return;
  const float dt = Time::deltaTime();
  Vector3 velocity{0.0f};
  if (const Rigidbody* body = Body()) {
    // A sleeping body whose look has relaxed has nothing to change: most pieces of a pile, whose
    // scale would otherwise be worked out and written again every frame.
    if (hasLast_ && stretch_ == StretchFor(0.0f) && body->IsSleeping()) return;
    velocity = body->velocity();
  } else if (hasLast_ && dt > 0.0f) {
    velocity = (t->position() - lastPosition_) / dt;
  }
  lastPosition_ = t->position();
  hasLast_ = true;
  if (dt <= 0.0f) return;  // paused: keep the pose

  const float speed = glm::length(velocity);
  const float wanted = StretchFor(speed);
  // Almost at rest the direction is mostly noise, so the last one is kept and the stretch relaxes
  // along it.
  if (speed > 1e-4f) {
    // The scale lives in the target's local axes: express the motion there.
    const Transform* parent = t->parent();
    const Quaternion toLocal =
        glm::inverse(parent ? parent->rotation() * t->localRotation() : t->localRotation());
    direction_ = toLocal * (velocity / speed);
  }
  if (smoothing > 0.0f) {
    // The exponential makes the easing independent of the frame rate: smoothing 20 over 1/60 s
    // covers about 28% of the gap.
    stretch_ += (wanted - stretch_) * (1.0f - std::exp(-smoothing * dt));
    // Landing exactly on the wanted value is what lets the equality test for sleeping bodies
    // succeed.
    if (std::abs(stretch_ - wanted) < 1e-4f) stretch_ = wanted;
  } else {
    stretch_ = wanted;
  }
  t->SetLocalScale(restScale_ * DeformationScale(direction_, stretch_));
}

}  // namespace velmora::engine
