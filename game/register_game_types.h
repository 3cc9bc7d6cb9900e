#pragma once
// Registers the gameplay types in assembly "velmora.game" (after the engine's, physics', render,
// UI and package types they build on). Idempotent. Content that declares game components needs
// it: call it from the application's (or a test's) registration, before loading content.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

void RegisterGameTypes(platform::TypeRegistry& registry);

}  // namespace velmora::game
