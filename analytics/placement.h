#pragma once
// Placement: an editor asset naming one ad placement (content type "Placement"), an item of a
// PlacementCollection. Nothing in the framework reads placements; the ad events take the
// placement as text (Tag()).

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

class Placement : public engine::ScriptableObject {
 public:
  // The asset's name unless a kind of placement says otherwise.
  [[nodiscard]] virtual std::string Tag() const { return name(); }

  static void Reflect(platform::TypeBuilder<Placement>& type);
};

// The collection asset holding the placements (content type "PlacementCollection").
class PlacementCollection : public engine::ScriptableObject {
 public:
  std::vector<Placement*> items;  // content field "items"; assets, not owned

  static void Reflect(platform::TypeBuilder<PlacementCollection>& type);
};

// A serialisable reference to one placement; empty, or made from a given placement. Reads empty
// once the asset is gone.
class PlacementIndirectReference {
 public:
  PlacementIndirectReference() = default;
  explicit PlacementIndirectReference(Placement* placement) : placement(placement) {}

  [[nodiscard]] Placement* Get() const { return placement.Get(); }
  [[nodiscard]] bool IsEmpty() const { return !placement; }

  engine::Handle<Placement> placement;  // content field "placement"

  static void Reflect(platform::TypeBuilder<PlacementIndirectReference>& type);
};

}  // namespace velmora
