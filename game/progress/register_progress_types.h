#pragma once
// Registers the game's kept data in assembly "velmora.game.progress" (after the framework core):
// the records, the services GameSettings and GameProgress, and LevelGoals. Idempotent.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

void RegisterProgressTypes(platform::TypeRegistry& registry);

/// The save records alone, in assembly "velmora.game.progress.records". The save game writes
/// records through the process's registry (TypeRegistry::Default()), so the services register
/// them there when they start, whichever registry loaded their assets.
void RegisterProgressRecords(platform::TypeRegistry& registry);

}  // namespace velmora::game
