#pragma once
// MeshRenderer: draws the MeshFilter's mesh of the same object with one material per sub-mesh
// (slot i of `materials` for sub-mesh i). A slot without a material draws magenta, so content
// faults show. Drawn while enabled on an active object.

#include <cstddef>
#include <vector>

#include "engine/behaviour.h"
#include "engine/render/enabled_list.h"
#include "engine/render/material.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class MeshFilter;

class MeshRenderer : public Behaviour {
 public:
  std::vector<Material*> materials;  // content field: [{ "asset": "materials/player.json" }, ...]
  bool castShadows = true;

  // The first slot's material, or null.
  Material* material() const { return materials.empty() ? nullptr : materials.front(); }
  void SetMaterial(Material* material);

  // The filter this renderer draws (looked up when first needed, again when it went away).
  const MeshFilter* filter() const;

  static const std::vector<MeshRenderer*>& Enabled() { return EnabledList<MeshRenderer>::items(); }
  static void Reflect(platform::TypeBuilder<MeshRenderer>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EnabledList<MeshRenderer>;
  std::size_t enabledSlot_ = EnabledList<MeshRenderer>::kNone;
  mutable Handle<MeshFilter> filter_;
};

}  // namespace velmora::engine
