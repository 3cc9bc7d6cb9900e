/*
 * Ties an object's mesh filter to its materials and keeps the component in the list of enabled
 * renderers, which the frame gathering walks to build its draw items.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/game_object.h"
#include "engine/render/mesh_filter.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void MeshRenderer::Reflect(platform::TypeBuilder<MeshRenderer>& type) {
  type.Base<Behaviour>()
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::SetMaterial(Material* material) {
  if (materials.empty()) {
    materials.push_back(material);
  } else {
    // Only the first slot changes; materials of further sub-meshes stay.
    materials.front() = material;
  }
}

const MeshFilter* MeshRenderer::filter() const {
  // The handle tests false before the first lookup and once the filter is gone, so either case
  // searches again.
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  return filter_.Get();
}

void MeshRenderer::OnEnable() {
  EnabledList<MeshRenderer>::Add(this, enabledSlot_);
}
void MeshRenderer::OnDisable() {
  EnabledList<MeshRenderer>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
