/*
 * Cuts whatever enters the trigger: CutObject splits the mesh, each piece gets a body, a convex
 * collider and a push, and the source object is destroyed last. The plane goes through this prop's
 * own position, while its tilt comes from a separate transform. No state is kept between contacts,
 * so each one is handled on its own.
 */
#include "game/simple_slicer.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/transform.h"
#include "game/mesh_cut.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

// `normalTransform` is dereferenced without a test, so it must be set before anything enters the
// trigger.
void SimpleSlicer::OnTriggerEnter(engine::Collider& other) {
  Slice(other.gameObject(), transform().position(), normalTransform->up());
}

void SimpleSlicer::Slice(engine::GameObject& target, engine::Vector3 position,
                         engine::Vector3 normal) {
  auto pieces = CutObject(target, position, normal);
  // Leaving here keeps the target alive, since its destruction comes only after the pieces are
  // built.
  if (!pieces) return;
  const engine::Vector3 at = target.transform().position();
  for (engine::GameObject* piece : *pieces) {
    piece->transform().SetPosition(at);
    piece->SetActive(false);  // convex from its first step (see Sliceable)
    auto& body = piece->AddComponent<engine::Rigidbody>();
    auto& collider = piece->AddComponent<engine::MeshCollider>();
    collider.SetSharedMesh(CuttableMeshOf(*piece)->sharedMesh());
    collider.SetConvex(true);
    piece->SetActive(true);
    ApplySliceImpact(body, position, sliceForce, sliceForceRadius, sliceForceUpwardModifier,
                     sliceMaxTorque);
  }
  engine::Object::Destroy(target);
}

void SimpleSlicer::Reflect(platform::TypeBuilder<SimpleSlicer>& t) {
  t.Base<engine::Behaviour>()
      .Field("sliceForce", &SimpleSlicer::sliceForce)
      .Field("sliceForceRadius", &SimpleSlicer::sliceForceRadius)
      .Field("sliceForceUpwardModifier", &SimpleSlicer::sliceForceUpwardModifier)
      .Field("sliceMaxTorque", &SimpleSlicer::sliceMaxTorque)
      .Field("normalTransform", &SimpleSlicer::normalTransform);
}

}  // namespace velmora::game
