/*
 * Declares the asset types' base and their serialised fields to the type registry;
 * PlacementIndirectReference names no base because it is a plain value, not a ScriptableObject.
 */
#include "analytics/placement.h"

#include "platform/registry/type_registry.h"

namespace velmora {

void Placement::Reflect(platform::TypeBuilder<Placement>& type) {
  type.Base<engine::ScriptableObject>();
}

void PlacementCollection::Reflect(platform::TypeBuilder<PlacementCollection>& type) {
  type.Base<engine::ScriptableObject>().Field("items", &PlacementCollection::items);
}

void PlacementIndirectReference::Reflect(platform::TypeBuilder<PlacementIndirectReference>& type) {
  type.Field("placement", &PlacementIndirectReference::placement);
}

}  // namespace velmora
