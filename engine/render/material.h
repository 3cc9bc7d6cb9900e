#pragma once
// Material: a configuration asset that says how a surface looks: a flat colour, optionally
// multiplied by a texture, lit by the scene's light unless `unlit`.
//
// In content: { "type": "Material", "fields": { "color": "#3A7BD5", "texture": "textures/wood.png"
// } } `texture` is a PNG path relative to the content root, read on first use; a missing or broken
// file logs one error line and the material draws untextured.

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Material : public ScriptableObject {
 public:
  Material() = default;
  explicit Material(Color c, bool unlitSurface = false) : color(c), unlit(unlitSurface) {}

  Color color{1, 1, 1, 1};  // alpha below 1 blends
  std::string texture;      // content path of a PNG; empty: none
  bool unlit = false;

  // The renderer's view of this material (the texture is loaded on the first call after a change).
  const RenderMaterial& render() const;

  static void Reflect(platform::TypeBuilder<Material>& type);

 private:
  mutable RenderMaterial render_;
  mutable std::string loadedTexture_;
  mutable std::unique_ptr<Image> image_;
  // Pictures replaced by a change of `texture`: kept, because the renderer caches GPU textures by
  // picture address and a new picture must never reuse an old one's address.
  mutable std::vector<std::unique_ptr<Image>> retired_;
};

}  // namespace velmora::engine
