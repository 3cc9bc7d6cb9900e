/*
 * Passes the Core's save manager, made on demand, to the upgrade.
 */
#include "core/core_save_upgrade_listener.h"

#include "core/core.h"

namespace velmora {

void CoreSaveUpgradeListener::OnInitialize(Core& core) {
  upgrade.OnInitialize(core.save());
}

}  // namespace velmora
