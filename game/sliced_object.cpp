/*
 * Breaks a pre-cut model into free bodies by detaching each one and pushing it away from the cut
 * point. With no bodies found, nothing happens.
 */
#include "game/sliced_object.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SlicedObject::Slice(engine::Vector3 position, engine::Vector3 /*normal*/,
                         const SliceImpactData& impactData) {
  // Collect first: detaching changes the hierarchy being walked.
  std::vector<engine::Rigidbody*> bodies =
      gameObject().GetComponentsInChildren<engine::Rigidbody>();
  // A body nested below another is listed too, so it gets its own detachment and push instead of
  // travelling with its parent.
  for (engine::Rigidbody* body : bodies) {
    body->transform().SetParent(nullptr, true);
    ApplySliceImpact(*body, position, impactData.sliceForce, impactData.radius,
                     impactData.sliceUpwardModifier, impactData.maxTorque);
  }
}

void SlicedObject::Reflect(platform::TypeBuilder<SlicedObject>& t) {
  t.Base<engine::Behaviour>();
}

}  // namespace velmora::game
