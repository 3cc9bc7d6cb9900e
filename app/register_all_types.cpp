#include "app/register_all_types.h"

#include "core/core_types.h"
#include "engine/register_types.h"

namespace velmora::app {

void RegisterAllTypes(platform::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  RegisterCoreTypes(registry);
  // Further libraries add their Register functions here as they join the game (game, ...).
}

}  // namespace velmora::app
