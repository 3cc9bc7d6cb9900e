/*
 * Fills a type registry with what the minimal game's content needs, shared layers first and the
 * game's own turntable last.
 */
#include "samples/minimal_game/register_minimal_game_types.h"

#include "core/core_types.h"
#include "engine/register_types.h"
#include "engine/render/register_render_types.h"
#include "platform/registry/type_registry.h"
#include "samples/minimal_game/turn_tally.h"
#include "samples/minimal_game/turntable.h"

namespace velmora::minimal_game {

void RegisterMinimalGameTypes(platform::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  engine::RegisterRenderTypes(registry);
  RegisterCoreTypes(registry);
  RegisterTurnTally(registry);
  auto game = registry.BeginAssembly("velmora.minimal_game");
  // Without an assembly Turntable stays unregistered, while the types registered above remain.
  if (!game) return;
  game->Type<Turntable>("Turntable");
}

}  // namespace velmora::minimal_game
