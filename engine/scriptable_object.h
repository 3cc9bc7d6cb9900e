#pragma once
// ScriptableObject: a configuration asset, a content JSON file of a registered type with fields.
// Loaded by path through Content (content.h) and kept for the life of the content store (the
// process in the game); references between assets and from components to assets are fields of
// type T* or Handle<T>. Assets can also be made in code (plain `std::make_unique<T>()`).

#include <string>

#include "engine/object.h"

namespace velmora::engine {

class ScriptableObject : public Object {
 public:
  /// The content path it was loaded from ("assets/core.json"); empty when made in code.
  const std::string& path() const { return path_; }

  /// The configuration checks its users would otherwise make only when they start: called after
  /// loading, before Awake, and a non-empty result fails the file's load with that text (so the
  /// game and the content checker both report a bad asset at once). Empty when sound.
  [[nodiscard]] virtual std::string Validate() const { return {}; }

 protected:
  ScriptableObject() = default;
  /// Called once after loading, when every field and reference is set (not for assets made in
  /// code).
  virtual void Awake() {}

 private:
  friend class Content;
  std::string path_;
};

}  // namespace velmora::engine
