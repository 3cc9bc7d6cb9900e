/*
 * Turns a material's content fields into the view the renderer draws with. Colour and `unlit` are
 * copied on each call, while the picture is read from disk only when the texture path has changed.
 */
#include "engine/render/material.h"

#include "engine/content.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Material::Reflect(platform::TypeBuilder<Material>& type) {
  type.Base<ScriptableObject>()
      .Field("color", &Material::color)
      .Field("texture", &Material::texture)
      .Field("unlit", &Material::unlit);
}

const RenderMaterial& Material::render() const {
  render_.color = {color.r, color.g, color.b, color.a};
  render_.unlit = unlit;
  if (texture != loadedTexture_) {
    // Recorded before the read, so a file that fails is tried and logged once rather than on each
    // frame.
    loadedTexture_ = texture;
    // Moving out also leaves `image_` null, so an empty path or a failed read draws untextured.
    if (image_) retired_.push_back(std::move(image_));
    if (!texture.empty()) {
      std::filesystem::path path = texture;
      if (Runtime* runtime = Runtime::Current(); runtime && !runtime->content().root().empty())
        path = runtime->content().root() / texture;
      Image image = Image::ReadPng(path.string());
      if (image.Empty()) {
        Debug::Write(LogType::Error, "Material", "texture '" + texture + "' could not be read");
      } else {
        image_ = std::make_unique<Image>(std::move(image));
      }
    }
  }
  render_.texture = image_.get();
  return render_;
}

}  // namespace velmora::engine
