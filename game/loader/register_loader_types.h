#pragma once
// Registers the loader scene's types (GameLoader, UserConsentPopup, TextLinkOpener) in assembly
// "velmora.game.loader", after the game's, the framework's and the analytics types. Idempotent.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

void RegisterLoaderTypes(platform::TypeRegistry& registry);

}  // namespace velmora::game
