/*
 * Registers the settings, progress and goal types under the names the type registry knows them by.
 * The saved records form an assembly of their own, which the two services register when they
 * initialize; RegisterProgressTypes adds the engine and core types, those records and then the
 * services.
 */
#include "game/progress/register_progress_types.h"

#include "core/core_types.h"
#include "engine/register_types.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/progress/level_goals.h"
#include "game/progress/summon_style.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void RegisterProgressRecords(platform::TypeRegistry& registry) {
  RegisterSummonStyle(registry);
  auto records = registry.BeginAssembly("velmora.game.progress.records");
  // Both services and RegisterProgressTypes come through here, so it can run more than once on one
  // registry; when BeginAssembly yields nothing, no type is added.
  if (!records) return;
  records->Type<SettingsRecord>("GameSettingsRecord");
  records->Type<LevelProgress>("LevelProgress");
  records->Type<ProgressRecord>("GameProgressRecord");
}

void RegisterProgressTypes(platform::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  RegisterCoreTypes(registry);
  RegisterProgressRecords(registry);
  auto progress = registry.BeginAssembly("velmora.game.progress");
  if (!progress) return;
  progress->Type<SettingsDefaults>("SettingsDefaults");
  RegisterBaseVelmoraService<SettingsDefaults>(*progress, registry,
                                               "BaseVelmoraService<SettingsDefaults>");
  RegisterBaseVelmoraService<SettingsDefaults, SettingsRecord>(
      *progress, registry, "BaseVelmoraService<SettingsDefaults,GameSettingsRecord>");
  // GameSettings::Reflect names the base with both settings and record, which is registered just
  // above.
  progress->Type<GameSettings>("GameSettings");

  progress->Type<ProgressSettings>("ProgressSettings");
  RegisterBaseVelmoraService<ProgressSettings>(*progress, registry,
                                               "BaseVelmoraService<ProgressSettings>");
  RegisterBaseVelmoraService<ProgressSettings, ProgressRecord>(
      *progress, registry, "BaseVelmoraService<ProgressSettings,GameProgressRecord>");
  progress->Type<GameProgress>("GameProgress");

  progress->Type<LevelGoals>("LevelGoals");
}

}  // namespace velmora::game
