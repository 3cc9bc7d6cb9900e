#include "core/core_behaviour.h"

#include <exception>

#include "core/core.h"
#include "devlog/dev_log.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/transform.h"

namespace velmora {
namespace {

// An error that ends the Core's start is reported with its causes.
void ReportStartFailure(const std::exception& error) {
  DevLog::LogException("Core", error);
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& cause) {
    ReportStartFailure(cause);
  } catch (...) {
  }
}

}  // namespace

void CoreBehaviour::Awake() {
  if (core == nullptr) {
    DevLog::LogError("Core", "No Core scriptable object has been set!");
    return;
  }
  if (Core* running = Core::Instance(); running != nullptr && running->IsInitialized()) {
    engine::Object::DestroyImmediate(gameObject());
    return;
  }

  transform().SetParent(nullptr);
  engine::Object::DontDestroyOnLoad(gameObject());

  const bool alreadyRunning = Core::Instance() == core;
  try {
    core->Initialize();
  } catch (const std::exception& error) {
    ReportStartFailure(error);
    // Without its framework the game would wait for ever on the loader scene (or play without
    // saving) and a run would still end in success: the run ends with the one error line.
    if (engine::Runtime* runtime = engine::Runtime::Current()) {
      runtime->SetFatalError(std::string("Core: the start failed: ") + error.what());
    }
  }
  // A failed start leaves the Core Initializing but running; forwarding then lets quit still
  // reach Shutdown. A start refused because the Core already ran adds no second forwarder.
  forwarding_ = !alreadyRunning && Core::Instance() == core;
}

// Errors escaping the forwarded steps are logged, as the engine does for its own callbacks, so
// that one failing service does not take the frame loop down.

void CoreBehaviour::Update() {
  if (!forwarding_) return;
  try {
    core->OnUpdate();
  } catch (const std::exception& error) {
    DevLog::LogException("Core", error);
  }
}

void CoreBehaviour::OnApplicationPause(bool paused) {
  if (!forwarding_) return;
  try {
    core->OnPause(paused);
  } catch (const std::exception& error) {
    DevLog::LogException("Core", error);
  }
}

void CoreBehaviour::OnApplicationQuit() {
  if (!forwarding_) return;
  try {
    core->OnQuit();
  } catch (const std::exception& error) {
    DevLog::LogException("Core", error);
  }
  // A run whose progress did not reach the store must not end as a good one.
  if (core->FinalSaveFailed()) {
    if (engine::Runtime* runtime = engine::Runtime::Current())
      runtime->SetFatalError(
          "Core: the final save failed; the progress since the last save is lost");
  }
}

}  // namespace velmora
