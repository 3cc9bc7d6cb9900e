#pragma once
// A Core running the game's two services over `store` (unencrypted: no key texts needed), as the
// shipped Core asset lists them. Shared by the tests of the kept data and of the screens.

#include <memory>

#include "core/core.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"

namespace velmora::game::test {

inline std::unique_ptr<Core> StartGameCore(IPreferenceStore& store, GameSettings& settings,
                                           GameProgress& progress, int backupSlots = 1) {
  auto core = std::make_unique<Core>();
  core->saveSettings.secure.encrypted = false;
  core->saveSettings.secure.backupSlots = backupSlots;
  core->SetPreferenceStore(&store);
  core->serviceCreators = {&settings, &progress};
  core->Initialize();
  return core;
}

}  // namespace velmora::game::test
