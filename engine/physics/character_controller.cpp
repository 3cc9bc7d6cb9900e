/*
 * Moves an upright capsule by sweeping it through the physics world, stopping just short of each
 * surface and sliding the rest of the motion along it. The collider sits on a kinematic body of
 * its own, which the queries ignore so that the capsule does not hit itself. Move writes only the
 * transform; SyncToWorld later carries the new position to the body. SimpleMove adds gravity on
 * top of Move and relies on the ground flag left by the previous Move.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

namespace {

// Gap kept between the capsule and what it stops against: the sweep then starts outside next time.
constexpr float kContactOffset = 0.01f;
// Surfaces handled in one Move; motion still left after the fourth is dropped.
constexpr int kSlideIterations = 4;
const Quaternion kUpright(1, 0, 0, 0);

}  // namespace

CharacterController::~CharacterController() {
  // Done here because a base class destructor can no longer reach this class's DestroyInWorld.
  if (system() && handle().IsSet()) DestroyInWorld(*system());
}

// The size uses absolute scale while the centre offset keeps its sign, so a mirrored object
// mirrors the offset. Rotation is not applied to the offset. Height never falls below the
// diameter: radius 0.5 and height 2 under scale (2, 1, 1) give radius 1 and height 2, a sphere.
CharacterController::Capsule CharacterController::WorldCapsule() const {
  const Transform& t = transform();
  const Vector3 scale = glm::abs(t.lossyScale());
  Capsule c;
  c.radius = std::max(shape_.radius * std::max(scale.x, scale.z), 1e-3f);
  c.height = std::max(shape_.height * scale.y, 2.0f * c.radius);
  c.centre = t.position() + shape_.center * t.lossyScale();
  return c;
}

void CharacterController::CreateInWorld(PhysicsSystem& system) {
  PhysicsWorld& world = system.world();
  const Transform& t = transform();
  BodyDef body;
  body.position = t.position();
  body.rotation = kUpright;
  body.isKinematic = true;
  body.useGravity = false;
  ownBody_ = world.CreateBody(body);
  ColliderDef def = MakeDef();
  def.rotation = kUpright;
  def.body = ownBody_;
  handle_ = world.CreateCollider(def);
  RememberPose();
}

void CharacterController::DestroyInWorld(PhysicsSystem& system) {
  PhysicsWorld& world = system.world();
  if (world.IsValid(handle_)) world.DestroyCollider(handle_);
  if (world.IsValid(ownBody_)) world.DestroyBody(ownBody_);
  // With the handle cleared, Move falls back to plain displacement without collision.
  handle_ = {};
  ownBody_ = {};
}

void CharacterController::SyncToWorld(PhysicsSystem& system) {
  if (!handle().IsSet()) return;
  PhysicsWorld& world = system.world();
  const Transform& t = transform();
  if (gameObject().layer() != syncedLayer_) {
    syncedLayer_ = gameObject().layer();
    world.SetColliderLayer(handle(), syncedLayer_);
  }
  const Vector3 scale = t.lossyScale();
  if (scale != syncedScale_) {
    syncedScale_ = scale;
    world.SetColliderShape(handle(), Shape(), scale);
  }
  const Vector3 p = t.position();
  // The position comes last because this return would otherwise skip layer and scale changes made
  // while standing still.
  if (p == syncedPosition_) return;
  syncedPosition_ = p;
  // Travels rather than teleports, so that bodies it walks into are pushed with its speed.
  world.MoveBody(ownBody_, p, kUpright);
}

// Resolves the deepest overlap and asks again, since one push often clears the others or creates
// new ones. An overlap of 0.02 m moves the centre 0.025 m along the normal. After four rounds it
// gives up, so some overlap can remain in tight places.
void CharacterController::Depenetrate(Vector3& centre, const Capsule& capsule, uint32_t mask) {
  PhysicsWorld& world = system()->world();
  for (int i = 0; i < 4; ++i) {
    const auto penetrations = world.CapsulePenetrations(centre, kUpright, capsule.radius,
                                                        capsule.height, mask, ownBody_, 1e-3f);
    if (penetrations.empty()) return;
    const auto deepest =
        std::max_element(penetrations.begin(), penetrations.end(),
                         [](const auto& a, const auto& b) { return a.depth < b.depth; });
    centre += deepest->normal * (deepest->depth + kContactOffset * 0.5f);
  }
}

CollisionFlags CharacterController::Move(Vector3 motion) {
  hits_.clear();
  Transform& t = transform();
  const Vector3 start = t.position();
  // Not in a physics world: the full motion is applied and no contact is reported.
  if (!system() || !handle().IsSet()) {
    t.SetPosition(start + motion);
    flags_ = kCollisionNone;
    return flags_;
  }
  PhysicsWorld& world = system()->world();
  const Capsule capsule = WorldCapsule();
  const uint32_t mask = world.LayerCollisionMask(gameObject().layer());
  // Constant for the whole move; it turns the final capsule centre back into a transform position.
  const Vector3 offset = capsule.centre - start;
  Vector3 centre = capsule.centre;
  uint32_t flags = kCollisionNone;

  Depenetrate(centre, capsule, mask);
  // A shorter motion is not swept and reports no contacts, but the push out of overlaps above
  // still applies.
  if (glm::length(motion) >= minMoveDistance_) {
    // Distance from the centre to the centre of each cap sphere: 0.5 for height 2 and radius 0.5.
    // The contact tests below use it to tell the caps from the sides.
    const float halfSegment = capsule.height * 0.5f - capsule.radius;
    // A surface is too steep when its normal's y is below this: about 0.707 for 45 degrees.
    const float maxClimbCos = std::cos(glm::radians(std::clamp(slopeLimit_, 0.0f, 90.0f)));
    Vector3 remaining = motion;
    float travelled = 0;
    for (int i = 0; i < kSlideIterations; ++i) {
      const float length = glm::length(remaining);
      if (length < 1e-6f) break;
      const Vector3 dir = remaining / length;
      // Swept a little further than asked: a surface within the contact gap counts as touched, so
      // a controller standing on the floor reports it even for a tiny downward motion.
      const auto hit = world.CapsuleSweep(centre, kUpright, capsule.radius, capsule.height,
                                          dir * (length + kContactOffset), mask, ownBody_);
      if (!hit) {
        centre += remaining;
        travelled += length;
        break;
      }
      // Stops one contact gap short. A hit at 0.3 m allows 0.29 m, and one at 0.004 m allows 0,
      // never a step backwards.
      const float travel = std::clamp(hit->distance - kContactOffset, 0.0f, length);
      centre += dir * travel;
      travelled += travel;
      const Vector3 n = hit->normal;
      if (hit->point.y < centre.y - halfSegment + 1e-3f && n.y > 0.0f)
        flags |= kCollisionBelow;
      else if (hit->point.y > centre.y + halfSegment - 1e-3f && n.y < 0.0f)
        flags |= kCollisionAbove;
      else
        flags |= kCollisionSides;
      ControllerColliderHit record;
      record.collider = system()->ColliderOf(hit->collider);
      record.point = hit->point;
      record.normal = n;
      record.moveDirection = dir;
      record.moveLength = travelled;
      hits_.push_back(record);

      Vector3 rest = remaining - dir * travel;
      // Removes the part that points into the surface: (1, -1, 0) left over on a flat floor
      // becomes (1, 0, 0).
      rest -= n * glm::dot(rest, n);
      // A slope steeper than the limit is a wall: sliding along it never lifts the capsule.
      if (n.y < maxClimbCos && rest.y > 0.0f && motion.y <= 0.0f) rest.y = 0.0f;
      if (glm::dot(rest, motion) <= 0.0f) break;  // would turn back: stop in the corner
      remaining = rest;
    }
    // A move with a downward part ends on the ground when the ground is within the contact gap
    // (sliding along a floor never closes the gap exactly).
    if (motion.y < 0.0f && (flags & kCollisionBelow) == 0) {
      // Looks 0.02 m down. Ground found at 0.015 m lowers the capsule by 0.005 m, which restores
      // the usual gap; ground steeper than the slope limit does not count.
      const auto ground = world.CapsuleSweep(centre, kUpright, capsule.radius, capsule.height,
                                             Vector3(0, -2.0f * kContactOffset, 0), mask, ownBody_);
      if (ground && ground->normal.y >= maxClimbCos) {
        flags |= kCollisionBelow;
        centre.y -= std::max(ground->distance - kContactOffset, 0.0f);
      }
    }
    // Sliding and the final drop may have left a small overlap, which is cleared before the
    // position is written.
    Depenetrate(centre, capsule, mask);
  }

  const Vector3 end = centre - offset;
  t.SetPosition(end);
  const float dt = Time::deltaTime();
  // Measured from the real displacement, so it includes pushes out of overlaps and is zero while
  // time stands still.
  velocity_ = dt > 0.0f ? (end - start) / dt : Vector3(0.0f);
  flags_ = static_cast<CollisionFlags>(flags);
  // Position, velocity and flags are already final here, so handlers can read them.
  if (onControllerColliderHit) {
    // A copy: the handler may move the controller again.
    const std::vector<ControllerColliderHit> reported = hits_;
    for (const ControllerColliderHit& h : reported) onControllerColliderHit(h);
  }
  return flags_;
}

bool CharacterController::SimpleMove(Vector3 speed) {
  const float dt = Time::deltaTime();
  const float gravity = system() ? system()->world().Settings().gravity.y : -9.81f;
  // On the ground the speed restarts at one frame of gravity instead of zero, because Move needs a
  // downward part to find the floor again. At dt = 0.02 and gravity -9.81 that is -0.196 m/s, a
  // step of about 4 mm; in the air the next frame reaches -0.392 m/s.
  verticalSpeed_ = isGrounded() ? gravity * dt : verticalSpeed_ + gravity * dt;
  Move(Vector3(speed.x * dt, verticalSpeed_ * dt, speed.z * dt));
  // Clears the fall speed on landing, so it does not carry over into the next fall.
  if (isGrounded()) verticalSpeed_ = 0;
  return isGrounded();
}

void CharacterController::Reflect(platform::TypeBuilder<CharacterController>& t) {
  t.Base<Collider>()
      .Field("center", &CharacterController::shape_, &ShapeDef::center)
      .Field("radius", &CharacterController::shape_, &ShapeDef::radius)
      .Field("height", &CharacterController::shape_, &ShapeDef::height)
      .Field("slopeLimit", &CharacterController::slopeLimit_)
      .Field("stepOffset", &CharacterController::stepOffset_)
      .Field("skinWidth", &CharacterController::skinWidth_)
      .Field("minMoveDistance", &CharacterController::minMoveDistance_);
}

}  // namespace velmora::engine
