#pragma once
// Registers the screens over a level in assembly "velmora.game.screens", after the gameplay, the
// combat props, the game's kept data and the loader. Idempotent.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

void RegisterScreenTypes(platform::TypeRegistry& registry);

}  // namespace velmora::game
