#pragma once
// Every type the minimal game's content names: the engine's and the renderer's components, the
// Core and its boot component, the tally service and the turntable.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::minimal_game {

void RegisterMinimalGameTypes(platform::TypeRegistry& registry);

}  // namespace velmora::minimal_game
