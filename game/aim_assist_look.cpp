/*
 * Chooses between two cone materials by asking the thrower, in every LateUpdate, whether aim
 * assist is on. Start makes the same choice once.
 */
#include "game/aim_assist_look.h"

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/slice_thrower.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void AimAssistLook::Start() { LateUpdate(); }

void AimAssistLook::LateUpdate() {
  const SliceThrower* t = thrower.Get();
  engine::MeshRenderer* r = cone.Get();
  if (!t || !r) return;
  engine::Material* wanted = t->UseAimAssist() ? assistOn : assistOff;
  // An unset material leaves the cone as it is, and the comparison avoids setting the same
  // material again each frame.
  if (wanted && r->material() != wanted) r->SetMaterial(wanted);
}

void AimAssistLook::Reflect(platform::TypeBuilder<AimAssistLook>& t) {
  t.Base<engine::Behaviour>()
      .Field("thrower", &AimAssistLook::thrower)
      .Field("cone", &AimAssistLook::cone)
      .Field("assistOn", &AimAssistLook::assistOn)
      .Field("assistOff", &AimAssistLook::assistOff);
}

}  // namespace velmora::game
