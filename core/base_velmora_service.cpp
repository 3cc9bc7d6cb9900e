#include "core/base_velmora_service.h"

#include "core/core.h"
#include "devlog/dev_log.h"
#include "platform/errors/errors.h"

namespace velmora::detail {

void RegisterWithRunningCore(ISaveDataHandler& handler) {
  Core* core = Core::Instance();
  if (core == nullptr) {
    // A save-data service only works inside a running Core; failing here ends the Core's start
    // with the usual wrapped error instead of a crash.
    throw platform::InvalidOperationError("Core instance could not be found!");
  }
  core->save().RegisterSaveGameHandler(&handler);
}

void LogUndecodableSaveData(std::string_view serviceKey) {
  DevLog::LogError(serviceKey, "Unable to deserialize save data!");
}

}  // namespace velmora::detail
