#pragma once
// Resources: named content under content/resources/ ("Prefs/Console" is
// content/resources/Prefs/Console.json, or .txt for text).

#include <optional>
#include <string>
#include <string_view>

#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/scriptable_object.h"

namespace velmora::engine {

class Resources {
 public:
  /// The text of resources/<name> (exact file name) or resources/<name>.txt; empty when missing.
  static std::optional<std::string> LoadText(std::string_view name);
  /// The configuration asset resources/<name>.json as T; null (with an error line) when missing,
  /// malformed or not a T.
  template <class T>
  static T* Load(std::string_view name) {
    return Runtime::Get().content().Asset<T>(AssetPath(name));
  }
  /// The template resources/<name>.json; null (with an error line) when missing or malformed.
  static GameObject* LoadTemplate(std::string_view name);
  /// True when resources/<name>.json or <name>.txt exists.
  static bool Exists(std::string_view name);

 private:
  static std::string AssetPath(std::string_view name);
};

}  // namespace velmora::engine
