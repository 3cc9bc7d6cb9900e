#pragma once
// Sprite: a picture for user-interface images, a configuration asset naming a PNG file.
// In content: { "type": "Sprite", "fields": { "texture": "sprites/haptic_on.png" } }, the path
// relative to the content root. The file is read on first use; a missing or broken one logs one
// error line and the image draws as a plain colour.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Sprite : public ScriptableObject {
 public:
  std::string texture;

  // The picture, or null when it cannot be read.
  const Image* image() const;
  // A sprite made in code from a picture (owned by the sprite).
  static std::unique_ptr<Sprite> FromImage(Image image);

  static void Reflect(platform::TypeBuilder<Sprite>& type);

 private:
  mutable std::unique_ptr<Image> image_;
  // Replaced pictures stay: the UI caches GPU textures by picture address.
  mutable std::vector<std::unique_ptr<Image>> retired_;
  mutable std::string loaded_;
  mutable bool tried_ = false;
};

}  // namespace velmora::engine
