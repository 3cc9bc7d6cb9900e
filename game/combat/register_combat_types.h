#pragma once
// Registers the combat, projectile and prop types in assembly "velmora.game.combat", after the
// gameplay types they build on (RegisterGameTypes). Idempotent. Content that declares these
// components needs it before loading.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

void RegisterCombatTypes(platform::TypeRegistry& registry);

}  // namespace velmora::game
