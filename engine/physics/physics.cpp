/*
 * Answers scene queries and global settings through the current runtime's physics system. A query
 * first syncs transforms if autoSyncTransforms is on, then asks the world, then turns the returned
 * handles into components. Most settings live in the world itself, but the layer matrix belongs to
 * the runtime's content and is only mirrored there.
 */
#include "engine/physics/physics.h"

#include "engine/content.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/runtime.h"

namespace velmora::engine {

namespace {

// Current() adds the system to a runtime that has none, so even a getter here can create it.
PhysicsSystem& PhysicsOf() {
  return PhysicsSystem::Current();
}

std::optional<RaycastHit> Resolve(PhysicsSystem& system, const WorldHit& hit) {
  // The world knows colliders by handle only; the component's address comes from the user data
  // stored with each, after a validity check.
  Collider* c = system.ColliderOf(hit.collider);
  if (!c) return std::nullopt;
  RaycastHit out;
  out.collider = c;
  out.rigidbody = c->attachedRigidbody();
  out.transform = &c->transform();
  out.point = hit.point;
  out.normal = hit.normal;
  out.distance = hit.distance;
  return out;
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsSystem& system = PhysicsOf();
  // With auto sync off, a static crate the game moved from x = 0 to x = 5 since the last sync is
  // still hit at x = 0.
  if (system.autoSyncTransforms()) system.SyncTransforms();
  const auto hit = system.world().Raycast(origin, direction, maxDistance, layerMask, triggers);
  if (!hit) return std::nullopt;
  // If the nearest hit does not resolve, the result is empty; a collider behind it is not tried.
  return Resolve(system, *hit);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsSystem& system = PhysicsOf();
  if (system.autoSyncTransforms()) system.SyncTransforms();
  std::vector<RaycastHit> out;
  for (const WorldHit& hit :
       system.world().RaycastAll(origin, direction, maxDistance, layerMask, triggers)) {
    // Unresolved hits are skipped one by one, and the rest keep the world's order.
    if (auto r = Resolve(system, hit)) out.push_back(*r);
  }
  return out;
}

std::optional<RaycastHit> Physics::SphereCast(Vector3 origin, float radius, Vector3 direction,
                                              float maxDistance, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsSystem& system = PhysicsOf();
  if (system.autoSyncTransforms()) system.SyncTransforms();
  const auto hit =
      system.world().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
  if (!hit) return std::nullopt;
  return Resolve(system, *hit);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsSystem& system = PhysicsOf();
  if (system.autoSyncTransforms()) system.SyncTransforms();
  std::vector<Collider*> out;
  for (ColliderHandle h : system.world().OverlapSphere(position, radius, layerMask, triggers))
    if (Collider* c = system.ColliderOf(h)) out.push_back(c);
  return out;
}

Vector3 Physics::gravity() {
  return PhysicsOf().world().Settings().gravity;
}
void Physics::SetGravity(Vector3 gravity) {
  PhysicsOf().world().SetGravity(gravity);
}
bool Physics::queriesHitTriggers() {
  return PhysicsOf().world().Settings().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool on) {
  PhysicsOf().world().SetQueriesHitTriggers(on);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  // The table stores which pairs collide, the opposite of ignoring, hence the negation here and in
  // the setter.
  return !Runtime::Get().content().layers().Collides(layerA, layerB);
}
void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The runtime's layer table is the one source; the world follows it at every step.
  Runtime::Get().content().layers().SetCollides(layerA, layerB, !ignore);
  // Brings the world in line before the next step. Set in the world alone, the change would be
  // undone by SyncLayers, which copies the table over it.
  PhysicsOf().world().IgnoreLayerCollision(layerA, layerB, ignore);
}

// Syncs whatever autoSyncTransforms says, for callers that keep it off and query after moving
// objects.
void Physics::SyncTransforms() {
  PhysicsOf().SyncTransforms();
}

}  // namespace velmora::engine
