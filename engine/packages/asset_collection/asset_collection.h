#pragma once
// Asset collections: a configuration asset that lists other assets, found by their names (an
// asset's name is its file name without the extension: "assets/placements/shop.json" is "shop").
//
// AssetCollection is the untyped collection registered for content; typed collections derive from
// AssetCollectionOf<T> and register their item field with ReflectItems:
//
//   class PlacementCollection : public engine::AssetCollectionOf<Placement> {
//    public:
//     static void Reflect(platform::TypeBuilder<PlacementCollection>& t) { ReflectItems(t); }
//   };
//
// In content: { "type": "AssetCollection", "fields": { "items": [ { "asset": "assets/a.json" } ] }
// } Items are owned by the content store; the collection only points at them. Empty entries (a null
// item) are skipped by every lookup.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scriptable_object.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

class AssetCollectionBase : public ScriptableObject {
 public:
  /// Number of entries (empty ones included).
  virtual std::size_t Count() const = 0;
  /// Entry i (may be null).
  virtual ScriptableObject* At(std::size_t index) const = 0;

  /// The first entry with that exact name, or null (no error: callers decide).
  ScriptableObject* FindByName(std::string_view name) const;
  bool Contains(std::string_view name) const { return FindByName(name) != nullptr; }
  /// Names of the non-empty entries, in order.
  std::vector<std::string> Names() const;

 protected:
  AssetCollectionBase() = default;
};

template <class T>
class AssetCollectionOf : public AssetCollectionBase {
 public:
  std::vector<T*> items;

  std::size_t Count() const override { return items.size(); }
  ScriptableObject* At(std::size_t index) const override {
    return index < items.size() ? items[index] : nullptr;
  }
  /// The first item with that exact name, or null.
  T* Find(std::string_view name) const {
    for (T* item : items)
      if (item && item->name() == name) return item;
    return nullptr;
  }

  /// Declares the base and the "items" field on a derived collection type.
  template <class Derived>
  static void ReflectItems(platform::TypeBuilder<Derived>& t) {
    t.template Base<AssetCollectionBase>().Field("items", &AssetCollectionOf<T>::items);
  }
};

/// A collection of assets of any type.
class AssetCollection : public AssetCollectionOf<ScriptableObject> {
 public:
  static void Reflect(platform::TypeBuilder<AssetCollection>& t) { ReflectItems(t); }
};

/// Registers AssetCollectionBase (abstract) and AssetCollection in assembly
/// "velmora.engine.asset_collection"; typed collections register after it.
void RegisterAssetCollectionTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
