/*
 * Builds the message from the owning object's name and logs it in Awake.
 */
#include "core/debug_only.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace velmora {

void DebugOnly::Awake() {
  engine::Debug::Log("[Debug Only] object '" + gameObject().name() +
                     "' is present and enabled in this build.");
}

}  // namespace velmora
