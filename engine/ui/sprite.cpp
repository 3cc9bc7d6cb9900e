/*
 * Resolves a sprite's picture lazily: image() reads the PNG when first asked, then serves the same
 * picture until the texture name changes.
 */
#include "engine/ui/sprite.h"

#include <filesystem>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Sprite::Reflect(platform::TypeBuilder<Sprite>& type) {
  type.Base<ScriptableObject>().Field("texture", &Sprite::texture);
}

std::unique_ptr<Sprite> Sprite::FromImage(Image image) {
  auto sprite = std::make_unique<Sprite>();
  sprite->image_ = std::make_unique<Image>(std::move(image));
  // Marked as tried while both names are empty, so image() returns this picture at its first test
  // and reads no file.
  sprite->tried_ = true;
  return sprite;
}

const Image* Sprite::image() const {
  if (tried_ && loaded_ == texture) return image_.get();
  if (texture.empty() && image_) return image_.get();  // made in code
  // Recorded before the read, so a failed file is remembered too: later calls return null without
  // reading or logging again until the name changes.
  tried_ = true;
  loaded_ = texture;
  if (image_) retired_.push_back(std::move(image_));
  if (texture.empty()) return nullptr;
  std::filesystem::path path = texture;
  if (Runtime* runtime = Runtime::Current(); runtime && !runtime->content().root().empty())
    path = runtime->content().root() / texture;
  Image picture = Image::ReadPng(path.string());
  if (picture.Empty()) {
    Debug::Write(LogType::Error, "Sprite", "picture '" + texture + "' could not be read");
    return nullptr;
  }
  image_ = std::make_unique<Image>(std::move(picture));
  return image_.get();
}

}  // namespace velmora::engine
