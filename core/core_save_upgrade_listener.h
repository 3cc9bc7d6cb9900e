#pragma once

#include "core/core_initialized_event_listener.h"
#include "persistence/core_save_upgrade_4_0_0.h"

namespace velmora {

/// The save upgrade as an initialise listener of the Core: content lists it in the Core's
/// `onInitialize` under the type name "CoreSaveUpgrade_4_0_0". It runs the upgrade (persistence/)
/// on the Core's save-game manager: load the storage, migrate a legacy save once, save.
class CoreSaveUpgradeListener final : public CoreInitializedEventListener {
 public:
  void OnInitialize(Core& core) override;

  CoreSaveUpgrade_4_0_0 upgrade;
};

}  // namespace velmora
