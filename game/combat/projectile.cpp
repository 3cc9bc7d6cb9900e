/*
 * Drives a shot through its rigidbody's velocity. Initialize sets the target and the launch
 * velocity; each FixedUpdate then steers, adds up the distance and casts a ray, in that order, so
 * the ray follows the newly steered velocity. A ray hit and a trigger contact share the ended_
 * flag, so only the first of them ends the shot.
 */
#include "game/combat/projectile.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {
// Where an expired homing projectile heads: forward along +z and slightly down.
const engine::Vector3 kExpiredDirection = engine::Normalized(engine::Vector3(0, -0.1f, 1));
}  // namespace

void Projectile::Awake() {
  // One draw for all three axes: the offset lies on the diagonal.
  const float r = engine::Random::Range(-maxOffset, maxOffset);
  // With maxOffset 0.5 the draw lies in -0.5..0.5 per axis, so the aim can be off by up to about
  // 0.87 m (0.5 times the square root of 3).
  offset_ = engine::Vector3(r, r, r);
}

engine::Transform* Projectile::target() const {
  return Target.Get();
}

engine::Vector3 Projectile::TargetPosition() const {
  // Target is not checked here: Initialize sets it just before calling, and FixedUpdate calls Home
  // only with a live target.
  return Target->position() + targetOffset;
}

void Projectile::Initialize(engine::Transform& target) {
  // Starts the distance count at the spawn point; from the default of zero, the first step would
  // add the distance to the world origin.
  previousPos_ = transform().position();
  Target = &target;
  transform().SetRotation(engine::LookRotation(TargetPosition() - transform().position()));
  if (engine::Rigidbody* body = rigidbody.Get()) body->SetVelocity(transform().forward() * speed);
}

void Projectile::FixedUpdate() {
  if (ended_) return;
  engine::Rigidbody* body = rigidbody.Get();
  if (!body) return;
  const float dt = engine::Time::fixedDeltaTime();

  engine::Transform* target = Target.Get();
  // Without an active target there is no steering at all, so the shot keeps its velocity and does
  // not make the turn on expiry either.
  if (isHoming && target && target->gameObject().activeInHierarchy()) Home(*body);

  const engine::Vector3 position = transform().position();
  const float d = glm::distance(previousPos_, position);
  lastDistanceTravelled_ = d;
  distanceTravelled_ += d;
  // The flag is never cleared. Steering has already run in this step, so Home first sees it in the
  // next one.
  if (distanceTravelled_ >= maxDistance) expired_ = true;
  previousPos_ = body->position();

  const engine::Vector3 velocity = body->velocity();
  // The ray covers one step of travel: 5 m/s with a step of 0.02 s gives 0.1 m. A body at rest has
  // no direction to cast in.
  const float reach = glm::length(velocity) * dt;
  if (reach <= 0) return;
  if (auto hit = engine::Physics::Raycast(body->position(), velocity, reach, targetLayer.value)) {
    HitHandler(*hit->collider);
  }
}

void Projectile::Home(engine::Rigidbody& body) {
  const engine::Vector3 aim = TargetPosition() + offset_;
  engine::Vector3 desired = engine::Normalized(aim - transform().position()) * speed;
  if (expired_) desired = kExpiredDirection * speed;
  // With homingSpeed 5 and a step of 0.02 s, t is 0.1, so each step closes a tenth of the gap to
  // the desired velocity. The clamp stops large values from overshooting it. Blending two
  // directions also makes the shot slower than `speed` during a sharp turn.
  const float t = std::clamp(engine::Time::fixedDeltaTime() * homingSpeed, 0.0f, 1.0f);
  const engine::Vector3 velocity = glm::mix(body.velocity(), desired, t);
  body.SetVelocity(velocity);
  body.MoveRotation(engine::LookRotation(velocity));
}

void Projectile::OnTriggerEnter(engine::Collider& other) {
  (void)other;
  HandleCollision();
}

void Projectile::HandleCollision() {
  if (ended_) return;
  ended_ = true;
  if (engine::FeedbackPlayer* feedback = hitFeedback.Get()) feedback->Play();
  engine::Object::Destroy(gameObject());
}

void Projectile::HitHandler(engine::Collider& collider) {
  (void)collider;
  if (ended_) return;
  ended_ = true;
  engine::Object::Destroy(gameObject());
}

void Projectile::Reflect(platform::TypeBuilder<Projectile>& t) {
  t.Base<engine::Behaviour>()
      .Field("targetLayer", &Projectile::targetLayer)
      .Field("maxOffset", &Projectile::maxOffset)
      .Field("rigidbody", &Projectile::rigidbody)
      .Field("hitFeedback", &Projectile::hitFeedback)
      .Field("speed", &Projectile::speed)
      .Field("maxDistance", &Projectile::maxDistance)
      .Field("homingSpeed", &Projectile::homingSpeed)
      .Field("isHoming", &Projectile::isHoming)
      .Field("targetOffset", &Projectile::targetOffset);
}

}  // namespace velmora::game
