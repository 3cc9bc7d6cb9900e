/*
 * Counts the hits on a target and turns the last one into flying pieces. Slice sends earlier hits
 * to Knockback and the final one to RuntimeCut or PreCutReplacement; knock-backs and runtime
 * pieces are pushed by the same ApplySliceImpact. The sliced_ flag is set once and ends both
 * further hits and the stray check in FixedUpdate, which otherwise brings a lost target back to
 * the pose stored in Awake.
 */
#include "game/sliceable.h"

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/log.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/squash_stretch/squash_and_stretch.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time.h"
#include "game/arena_floor.h"
#include "game/feedback.h"
#include "game/mesh_cut.h"
#include "game/sliced_object.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ApplySliceImpact(engine::Rigidbody& body, engine::Vector3 position, float force, float radius,
                      float upwardModifier, float maxTorque) {
  body.AddExplosionForce(force, position, radius, upwardModifier, engine::ForceMode::Force);
  // Drawn in the order x, y, z.
  const float x = engine::Random::Range(-1.0f, 1.0f);
  // One statement per draw fixes the sequence; as constructor arguments the calls would have no
  // guaranteed order in C++.
  const float y = engine::Random::Range(-1.0f, 1.0f);
  const float z = engine::Random::Range(-1.0f, 1.0f);
  // The bound holds per axis, not for the whole vector: with maxTorque 25 each component stays
  // within -25..25, while the length can reach about 43.
  body.AddRelativeTorque(engine::Vector3(x, y, z) * maxTorque, engine::ForceMode::Force);
}

void Sliceable::Awake() {
  hitsRemaining_ = hits;
  // Filled in once here, so both ways of cutting can dereference sliceTarget without a check.
  if (!sliceTarget) sliceTarget = &gameObject();
  homePosition_ = transform().position();
  homeRotation_ = transform().rotation();
}

void Sliceable::Start() { sceneHasFloor_ = SceneHasArenaFloor(); }

// A knock-back is a push of the whole body: a hard one can lift a crate over the arena's wall,
// where no blade reaches it. Such a target goes back to where it stood, at rest.
void Sliceable::FixedUpdate() {
  engine::Rigidbody* body = rigidbody.Get();
  if (sliced_ || !sceneHasFloor_ || !body || body->isKinematic()) return;
  const engine::Vector3 at = transform().position();
  // The second test catches a target that sinks while still within the floor's outline: with a
  // home height of 1 it counts as off below -4.
  const bool off = !OverArenaFloor(at, 50.0f) || at.y < homePosition_.y - 5.0f;
  // A single step back on the floor restarts the wait, so only an unbroken absence counts: 1.5 s
  // is about 75 steps of 0.02 s.
  strayTime_ = off ? strayTime_ + engine::Time::fixedDeltaTime() : 0;
  if (strayTime_ < strayReturnDelay) return;
  strayTime_ = 0;
  body->SetVelocity(engine::Vector3(0.0f));
  body->SetAngularVelocity(engine::Vector3(0.0f));
  transform().SetPosition(homePosition_);
  transform().SetRotation(homeRotation_);
}

void Sliceable::Slice(engine::Vector3 position, engine::Vector3 normal,
                      const SliceImpactData& impactData) {
  if (sliced_) return;
  // A target with 3 hits goes to 2 and 1 with a knock-back each, then to 0 and is cut; one with 0
  // hits goes to -1 and is cut at once.
  hitsRemaining_ -= 1;
  if (hitsRemaining_ >= 1) {
    Knockback(position, impactData);
    return;
  }
  // Set before the feedbacks and the event, so a listener that calls Slice again is turned away at
  // the top. The blade also reads it through isSliced to refuse a catcher that has just been cut.
  sliced_ = true;
  Play(slicedFeedbacks);
  Sliced.Raise(this);
  if (useRuntimeSlicing) {
    RuntimeCut(position, normal, impactData);
  } else {
    PreCutReplacement(position, normal, impactData);
  }
}

void Sliceable::Knockback(engine::Vector3 position, const SliceImpactData& impactData) {
  engine::Debug::Log("Knockback");
  // A target that takes more than one hit needs `rigidbody` set, because it is dereferenced here
  // unchecked.
  ApplySliceImpact(*rigidbody, position, impactData.sliceForce, impactData.radius,
                   impactData.sliceUpwardModifier, impactData.maxTorque);
}

void Sliceable::RuntimeCut(engine::Vector3 position, engine::Vector3 normal,
                           const SliceImpactData& impactData) {
  engine::GameObject& target = *sliceTarget;
  auto pieces = CutObject(target, position, normal);
  if (!pieces) return;  // the plane missed: the target stays whole, but it counts as cut
  const engine::Vector3 at = target.transform().position();
  for (engine::GameObject* piece : *pieces) {
    piece->transform().SetPosition(at);
    // The piece is put together while inactive, so the collider is convex from its first step
    // and the push reaches a complete body.
    piece->SetActive(false);
    auto& body = piece->AddComponent<engine::Rigidbody>();
    auto& collider = piece->AddComponent<engine::MeshCollider>();
    // The hull comes from the piece's own cut mesh, so it follows the cut shape and not the whole
    // target.
    collider.SetSharedMesh(CuttableMeshOf(*piece)->sharedMesh());
    collider.SetConvex(true);
    engine::GameObject& model = CuttableMeshOf(*piece)->gameObject();
    auto* renderer = model.GetComponent<engine::MeshRenderer>();
    // Slot 1 takes the cut-face material; a piece with a single slot has none to replace and keeps
    // its look.
    if (renderer->materials.size() > 1) renderer->materials[1] = slicedMaterial;
    // The look stretches, not the body (see mesh_cut.h); its rest scale is taken when it wakes.
    auto& squash = piece->AddComponent<engine::SquashAndStretch>();
    squash.target = &model.transform();
    squash.minSpeedThreshold = 0;
    piece->SetActive(true);
    // Each piece draws its own torque, so the pieces tumble differently although the blast is the
    // same.
    ApplySliceImpact(body, position, impactData.sliceForce, impactData.radius,
                     impactData.sliceUpwardModifier, impactData.maxTorque);
    if (sliceTrail) {
      engine::GameObject& trail = engine::Instantiate(*sliceTrail, &piece->transform());
      // Placed explicitly, so the trail starts on the piece whatever offset its template carries.
      trail.transform().SetPosition(piece->transform().position());
    }
  }
  engine::Object::Destroy(gameObject());
}

void Sliceable::PreCutReplacement(engine::Vector3 position, engine::Vector3 normal,
                                  const SliceImpactData& impactData) {
  const engine::Transform& pose = sliceTarget->transform();
  SlicedObject& copy = engine::Instantiate(*slicedPrefab);
  copy.transform().SetPositionAndRotation(pose.position(), pose.rotation());
  copy.transform().SetLocalScale(transform().localScale());
  // The copy must be posed and scaled first: Slice detaches the pieces with their world pose, and
  // later changes to the root would no longer move them.
  copy.Slice(position, normal, impactData);
  engine::Object::Destroy(gameObject());
}

void Sliceable::Reflect(platform::TypeBuilder<Sliceable>& t) {
  t.Base<engine::Behaviour>()
      .Field("hits", &Sliceable::hits)
      .Field("sliceTarget", &Sliceable::sliceTarget)
      .Field("slicedFeedbacks", &Sliceable::slicedFeedbacks)
      .Field("slicedMaterial", &Sliceable::slicedMaterial)
      .Field("sliceTrail", &Sliceable::sliceTrail)
      .Field("useRuntimeSlicing", &Sliceable::useRuntimeSlicing)
      .Field("slicedPrefab", &Sliceable::slicedPrefab)
      .Field("rigidbody", &Sliceable::rigidbody)
      .Field("strayReturnDelay", &Sliceable::strayReturnDelay);
}

}  // namespace velmora::game
