/*
 * Searches a collection by name through the virtual Count and At, so it works for any item type,
 * and registers the untyped classes.
 */
#include "engine/packages/asset_collection/asset_collection.h"

#include "engine/register_types.h"

namespace velmora::engine {

ScriptableObject* AssetCollectionBase::FindByName(std::string_view name) const {
  for (std::size_t i = 0; i < Count(); ++i) {
    ScriptableObject* item = At(i);
    if (item && item->name() == name) return item;
  }
  return nullptr;
}

// Positions can differ from At: entries a, null, b give two names, with b at 1 instead of 2.
std::vector<std::string> AssetCollectionBase::Names() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < Count(); ++i)
    if (ScriptableObject* item = At(i)) names.push_back(item->name());
  return names;
}

void RegisterAssetCollectionTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.asset_collection");
  if (!assembly) return;
  assembly->Type<AssetCollectionBase>("AssetCollectionBase").Base<ScriptableObject>();
  assembly->Type<AssetCollection>("AssetCollection");
}

}  // namespace velmora::engine
