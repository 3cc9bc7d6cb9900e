#pragma once

#include "engine/component.h"

namespace velmora {

/// Marks an object meant for debugging: when created, it writes "[Debug Only] object '<name>' is
/// present and enabled in this build." to the platform log (severity Log, straight to the engine's
/// log, not through DevLog, so the line is not filtered).
class DebugOnly : public engine::Component {
 protected:
  void Awake() override;
};

}  // namespace velmora
