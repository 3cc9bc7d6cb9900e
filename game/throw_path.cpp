#include "game/throw_path.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/bumper.h"
#include "game/slicer.h"

namespace velmora::game {

namespace {

// A sphere this close to a surface at the start of a step is already in contact there (the
// physics engine's contact distance); further away it touches only once a step has carried it in.
constexpr float kContactDistance = 0.02f;
// Bouncing off the floor slower than this the blade stays on it (the solver's restitution
// threshold).
constexpr float kRestitutionThreshold = 0.2f;

engine::PhysicMaterialProperties MaterialOf(const engine::Collider* c) {
  const engine::PhysicMaterial* m = c ? c->sharedMaterial() : nullptr;
  return m ? m->properties() : engine::PhysicMaterialProperties{};
}

struct Surface {
  float friction = 0;
  float bounce = 0;
};

Surface Combined(const engine::PhysicMaterialProperties& a,
                 const engine::PhysicMaterialProperties& b) {
  return {engine::CombineMaterialValue(a.dynamicFriction, a.frictionCombine, b.dynamicFriction,
                                       b.frictionCombine),
          engine::CombineMaterialValue(a.bounciness, a.bounceCombine, b.bounciness,
                                       b.bounceCombine)};
}

// What the solver makes of a blade meeting a surface of normal `n` at `v`: the part into it
// reversed by the bounce, the part along it slowed by the friction of that impulse.
engine::Vector3 Rebound(engine::Vector3 v, engine::Vector3 n, Surface s) {
  const float in = glm::dot(v, n);
  if (in >= 0) return v;
  engine::Vector3 along = v - in * n;
  const float speed = glm::length(along);
  const float slowed = std::max(0.0f, speed - s.friction * (1 + s.bounce) * -in);
  if (speed > 0) along *= slowed / speed;
  const float out = -in * s.bounce > kRestitutionThreshold ? -in * s.bounce : 0.0f;
  return along + out * n;
}

// The solid layers the blade collides with, but its own (its own sphere would stop every cast)
// and the floor's (the floor is followed as the plane under the launch).
uint32_t ObstacleMask(int bladeLayer, int floorLayer) {
  uint32_t mask = 0;
  for (int layer = 0; layer < 32; ++layer)
    if (!engine::Physics::GetIgnoreLayerCollision(bladeLayer, layer)) mask |= 1u << layer;
  mask &= ~(1u << bladeLayer);
  if (floorLayer >= 0) mask &= ~(1u << floorLayer);
  return mask;
}

// The point of `box` nearest `centre` and the normal out of it there, as the physics engine takes
// a sphere's contact with a box (from the face nearest the centre when the centre is inside).
// The sweep's own normal is that of the first touch, which at an edge differs from the one of the
// step the contact is found at.
struct BoxTouch {
  engine::Vector3 point;
  engine::Vector3 normal;
};
std::optional<BoxTouch> NearestOnBox(const engine::BoxCollider& box, engine::Vector3 centre) {
  const engine::Transform& t = box.transform();
  const engine::Quaternion rotation = t.rotation();
  const engine::Vector3 middle = t.TransformPoint(box.center());
  const engine::Vector3 half = 0.5f * box.size() * glm::abs(t.lossyScale());
  const engine::Vector3 q = glm::inverse(rotation) * (centre - middle);
  const engine::Vector3 nearest = glm::clamp(q, -half, half);
  engine::Vector3 normal(0.0f);
  engine::Vector3 onBox = nearest;
  if (nearest != q) {
    normal = glm::normalize(q - nearest);
  } else {
    int axis = 0;
    float least = half.x - std::abs(q.x);
    for (int i = 1; i < 3; ++i)
      if (half[i] - std::abs(q[i]) < least) {
        least = half[i] - std::abs(q[i]);
        axis = i;
      }
    const float side = q[axis] < 0 ? -1.0f : 1.0f;
    normal[axis] = side;
    onBox[axis] = side * half[axis];
  }
  if (!std::isfinite(normal.x)) return std::nullopt;
  return BoxTouch{middle + rotation * onBox, rotation * normal};
}

engine::Vector3 Flat(engine::Vector3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

ThrowPath PredictThrowPath(const Slicer& blade, const SliceThrower::ThrowPlan& plan,
                           const ThrowPathLimits& limits) {
  ThrowPath path;
  const float dt = engine::Time::fixedDeltaTime();
  const float radius = std::max(blade.SolidRadius(), 1e-3f);
  const float drag = blade.body().drag();
  const engine::Vector3 gravity = engine::Physics::gravity();
  const int floorLayer = engine::LayerMask::NameToLayer("Floor");
  const uint32_t mask = ObstacleMask(blade.gameObject().layer(), floorLayer);
  const auto bladeMaterial = MaterialOf(blade.floorCollider.Get());

  engine::Vector3 p = plan.from;
  engine::Vector3 v = plan.velocity;
  path.centres.push_back(p);

  // The arena's floor is flat: the plane under the launch, with its material.
  std::optional<float> floorTop;
  Surface floor;
  if (floorLayer >= 0) {
    if (auto hit = engine::Physics::Raycast(p, {0, -1, 0}, 100.0f, 1u << floorLayer,
                                            engine::QueryTriggerInteraction::Ignore)) {
      floorTop = hit->point.y + radius;
      floor = Combined(bladeMaterial, MaterialOf(hit->collider));
    }
  }
  bool resting = false;
  const int steps = static_cast<int>(limits.seconds / dt);
  for (int step = 0; step < steps; ++step) {
    v *= 1.0f / (1.0f + dt * drag);
    if (resting) {
      const engine::Vector3 along = Flat(v);
      const float speed = glm::length(along);
      const float slowed = std::max(0.0f, speed + floor.friction * gravity.y * dt);
      v = speed > 0 ? along * (slowed / speed) : along;
    } else {
      v += gravity * dt;
    }
    const engine::Vector3 move = v * dt;
    const float length = glm::length(move);
    if (length < 1e-6f) break;
    if (auto hit = engine::Physics::SphereCast(p, radius, move, length, mask,
                                               engine::QueryTriggerInteraction::Ignore)) {
      engine::Vector3 n = hit->normal;
      // The contact begins at the first step that ends in it (or at this one's start when the
      // blade is already as good as touching), and is reported where the two surfaces then are.
      const bool touching = hit->distance * std::abs(glm::dot(move / length, n)) <= kContactDistance;
      engine::Vector3 centre = touching ? p : p + move;
      if (floorTop) centre.y = std::max(centre.y, *floorTop);
      engine::Vector3 onSurface = centre - glm::dot(centre - hit->point, n) * n;
      if (const auto* box = dynamic_cast<const engine::BoxCollider*>(hit->collider))
        if (const auto touch = NearestOnBox(*box, centre)) {
          onSurface = touch->point;
          n = touch->normal;
        }
      ThrowPathContact contact;
      contact.point = (onSurface + centre - radius * n) * 0.5f;
      contact.normal = n;
      contact.centre = centre;
      contact.velocityIn = touching ? v : v * (1.0f / (1.0f + dt * drag));
      contact.collider = hit->collider;
      const engine::GameObject& other = hit->collider->gameObject();
      const Bumper* bumper = other.layer() == engine::LayerMask::NameToLayer("Bumper")
                                 ? other.GetComponent<Bumper>()
                                 : nullptr;
      contact.bumper = bumper != nullptr;
      // The solver answers the contact first (and the step moves the blade on with that
      // answer); a bumper's bounce then overwrites the velocity, from where the blade is by then.
      const engine::Vector3 answered =
          Rebound(contact.velocityIn, n, Combined(bladeMaterial, MaterialOf(hit->collider)));
      contact.velocityOut = answered;
      if (bumper)
        contact.velocityOut = blade.BounceVelocity(
            Slicer::Reflected(contact.velocityIn, n), centre + answered * dt, bumper->bumpForce,
            glm::length(plan.velocity), glm::length(answered));
      path.centres.push_back(centre);
      path.contact = contact;
      break;
    }
    p += move;
    if (floorTop && p.y < *floorTop) {
      p.y = *floorTop;
      v = Rebound(v, {0, 1, 0}, floor);
      resting = v.y <= 0;
    }
    path.centres.push_back(p);
    if (resting && glm::length(v) <= blade.returnToSenderMaxVelocity) break;
  }

  if (!path.contact) return path;
  const engine::Vector3 from = path.contact->centre;
  const engine::Vector3 away = Flat(path.contact->velocityOut);
  if (glm::length(away) < 1e-4f) return path;
  const engine::Vector3 dir = glm::normalize(away);
  float reach = limits.afterContact;
  // Off the surface just touched, so that the cast does not start inside it.
  const engine::Vector3 start = from + path.contact->normal * kContactDistance;
  if (auto hit = engine::Physics::SphereCast(start, radius, dir, reach, mask,
                                             engine::QueryTriggerInteraction::Ignore))
    reach = hit->distance;
  path.after.push_back(from);
  path.after.push_back(start + dir * reach);
  return path;
}

}  // namespace velmora::game
