/*
 * Keeps the SDK's program-wide state in one static object and turns event calls into JSON lines in
 * the record file. Init does not finish by itself: it notes the runtime and its frame number, and
 * a system added to that runtime completes it at the start of a later frame. Events do not depend
 * on Init: LogAppEvent and the automatic logging switch write their line at once.
 */
#include "sdk/facebook/fb.h"

#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/system.h"
#include "sdk/facebook/json_lines.h"
#include "sdk/facebook/json_value.h"

namespace velmora::facebook {
namespace {

// A default-made value is the state at process start, which ResetForTests relies on: a new field
// needs a default that means "not set yet".
struct SdkState {
  bool initialized = false;
  std::optional<bool> autoLogAppEventsEnabled;
  // A started Init: its callback, and the runtime and frame it was started in.
  bool pending = false;
  InitDelegate onInitComplete;
  // Compared by address to tell whose frame is beginning, never dereferenced through this field.
  engine::Runtime* runtime = nullptr;
  std::uint64_t startFrame = 0;
};

SdkState& State() {
  static SdkState state;
  return state;
}

// The state is settled before the callback runs, so the callback sees IsInitialized() as true and
// may call Init again without its new pending request being wiped afterwards.
void Complete() {
  SdkState& state = State();
  state.pending = false;
  state.initialized = true;
  InitDelegate callback = std::move(state.onInitComplete);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  state.onInitComplete = nullptr;
  if (callback) callback();
}

// Completes a pending Init at the start of the first frame after the one it was started in.
class InitCompletionSystem final : public engine::System {
 public:
  void BeginFrame(engine::Runtime& runtime) override {
    const SdkState& state = State();
    if (!state.pending || state.runtime != &runtime) return;
    // With an Init started in frame 10, a BeginFrame that still reads 10 waits and the one that
    // reads 11 completes.
    if (runtime.frameCount() <= state.startFrame) return;
    Complete();
  }
};

// A failed write ends here as an error line; callers get no result and carry on.
void Record(const nlohmann::ordered_json& line) {
  const std::filesystem::path file = FB::EventsFile();
  if (platform::Result<void> written = AppendJsonLine(file, line.dump()); !written) {
    engine::Debug::LogError("[Facebook SDK] Could not write " + file.string() + " (" +
                            written.error() + ")");
  }
}

}  // namespace

bool FB::IsInitialized() {
  return State().initialized;
}

void FB::Init(InitDelegate onInitComplete, HideUnityDelegate onHideUnity,
              std::optional<std::string> authResponse) {
  (void)onHideUnity;
  (void)authResponse;
  SdkState& state = State();
  engine::Runtime* runtime = engine::Runtime::Current();
  // Without a runtime there are no frames to complete in, so nothing is marked pending and the
  // callback is dropped.
  if (runtime == nullptr) {
    engine::Debug::LogError("[Facebook SDK] Init needs a running engine; it will not complete.");
    return;
  }
  state.pending = true;
  state.onInitComplete = std::move(onInitComplete);
  state.runtime = runtime;
  state.startFrame = runtime->frameCount();
  // One system per runtime is enough: it stays after completing and serves later Inits too.
  if (runtime->GetSystem<InitCompletionSystem>() == nullptr) {
    runtime->AddSystem<InitCompletionSystem>();
  }
}

void FB::LogAppEvent(std::string_view logEvent, std::optional<float> valueToSum,
                     const AppEventParameters& parameters) {
  nlohmann::ordered_json line;
  line["op"] = "logAppEvent";
  line["logEvent"] = std::string(logEvent);
  // An absent value is written as null, so the key is present in every line.
  line["valueToSum"] =
      valueToSum ? ValueToJson(platform::Value(*valueToSum)) : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  // A repeated key keeps its first position but takes the last value.
  for (const auto& [key, value] : parameters) params[key] = ValueToJson(value);
  line["parameters"] = std::move(params);
  Record(line);
}

void FB::Mobile::SetAutoLogAppEventsEnabled(bool autoLogAppEventsEnabled) {
  // Set before recording, so the switch holds even when the line cannot be written.
  State().autoLogAppEventsEnabled = autoLogAppEventsEnabled;
  nlohmann::ordered_json line;
  line["op"] = "setAutoLogAppEventsEnabled";
  line["enabled"] = autoLogAppEventsEnabled;
  Record(line);
}

std::optional<bool> FB::AutoLogAppEventsEnabled() {
  return State().autoLogAppEventsEnabled;
}

bool FB::IsInitPending() {
  return State().pending;
}

std::filesystem::path FB::EventsFile() {
  return engine::Application::persistentDataPath() / std::string(kEventsFileName);
}

void FB::ResetForTests() {
  State() = SdkState{};
}

}  // namespace velmora::facebook
