/*
 * Resolves short names under resources/ through the current runtime's Content. Runtime::Get()
 * asserts, so a Runtime must exist before a lookup.
 */
#include "engine/resources.h"

#include "engine/log.h"

namespace velmora::engine {

std::string Resources::AssetPath(std::string_view name) {
  return "resources/" + std::string(name) + ".json";
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  Content& content = Runtime::Get().content();
  std::string base = "resources/" + std::string(name);
  // The exact name is tried first: "a" wins over "a.txt" when both can be read.
  if (auto text = content.ReadText(base)) return std::move(text).value();
  if (auto text = content.ReadText(base + ".txt")) return std::move(text).value();
  return std::nullopt;
}

GameObject* Resources::LoadTemplate(std::string_view name) {
  Loaded<GameObject> r = Runtime::Get().content().LoadTemplate(AssetPath(name));
  if (!r) Debug::LogError(r.error);
  return r.value;
}

bool Resources::Exists(std::string_view name) {
  Content& content = Runtime::Get().content();
  std::string base = "resources/" + std::string(name);
  // Reads the file just to test it. The bare name isn't tried, unlike in LoadText.
  return content.ReadText(base + ".json").ok() || content.ReadText(base + ".txt").ok();
}

}  // namespace velmora::engine
