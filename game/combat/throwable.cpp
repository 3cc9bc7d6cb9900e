/*
 * Describes the marker to the registry as a Behaviour without fields.
 */
#include "game/combat/throwable.h"

#include "platform/registry/type_registry.h"

namespace velmora::game {

void Throwable::Reflect(platform::TypeBuilder<Throwable>& t) {
  t.Base<engine::Behaviour>();
}

}  // namespace velmora::game
