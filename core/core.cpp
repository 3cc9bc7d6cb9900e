#include "core/core.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "devlog/dev_log.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/time.h"
#include "persistence/engine_preferences_adapter.h"
#include "platform/errors/errors.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

constexpr std::string_view kCategory = "Core";

// Returns a reference to the pointer, so callers both read and assign the running Core through it.
Core*& RunningCore() {
  static Core* instance = nullptr;
  return instance;
}

// The program-wide callbacks waiting for the next completed initialisation.
platform::Event<>& WaitingCallbacks() {
  static platform::Event<> callbacks;
  return callbacks;
}

}  // namespace

Core::Core() = default;

Core::~Core() {
  // A Core destroyed while running (a content store torn down in tests) must not stay reachable.
  if (RunningCore() == this) RunningCore() = nullptr;
}

Core* Core::Instance() {
  return RunningCore();
}

// A Core that was shut down still holds its old locator, but the pointer is already cleared, so
// callers then get null and the first error line.
ServiceLocator* Core::RunningLocator() {
  Core* core = RunningCore();
  if (core == nullptr) {
    DevLog::LogError(kCategory, "Core instance could not be found!");
    return nullptr;
  }
  if (!core->services_) {
    DevLog::LogError(kCategory, "Core has not been initialized!");
    return nullptr;
  }
  return core->services_.get();
}

// While the Core is Initializing or Restarting the callback is queued, not called. An empty
// callback is tolerated when the Core is already Initialized.
void Core::AddOnInitialized(platform::HandlerId id, std::function<void()> callback) {
  Core* core = RunningCore();
  if (core != nullptr && core->IsInitialized()) {
    if (callback) callback();
    return;
  }
  WaitingCallbacks().Add(id, std::move(callback));
}

platform::HandlerId Core::AddOnInitialized(std::function<void()> callback) {
  platform::HandlerId id = platform::HandlerId::Unique();
  AddOnInitialized(id, std::move(callback));
  return id;
}

bool Core::RemoveOnInitialized(const platform::HandlerId& id) {
  return WaitingCallbacks().Remove(id);
}

size_t Core::WaitingOnInitializedCount() {
  return WaitingCallbacks().Count();
}

platform::DateTime Core::CurrentTimeLocal() const {
  const UnbiasedTime* clock = unbiasedTime();
  return clock ? clock->Now() : platform::DateTime();
}

platform::DateTime Core::CurrentTimeUtc() const {
  const UnbiasedTime* clock = unbiasedTime();
  // The clock keeps UTC itself; converting its local time back would be ambiguous in the hour
  // clocks go back and wrong where local time clamps at 0001-01-01.
  return clock ? clock->UtcNow() : platform::DateTime(0, platform::DateTimeKind::Utc);
}

bool Core::TimeConfidenceHigh() const {
  const UnbiasedTime* clock = unbiasedTime();
  return clock != nullptr && clock->ConfidenceIsHigh();
}

UnbiasedTime* Core::unbiasedTime() const {
  return unbiasedTime_.Get();
}

// Setting null before the manager exists is allowed: save() then falls back to its own
// EnginePreferencesAdapter.
void Core::SetPreferenceStore(IPreferenceStore* store) {
  if (save_) {
    DevLog::LogError(kCategory, "The preference store cannot change once the save game exists.");
    return;
  }
  preferences_ = store;
}

// An empty result means valid. A time-out of -5 gives "field 'restartTimeoutMinutes': must be 0 or
// more, not -5"; an error thrown by the storage check is turned into text in the same way.
std::string Core::Validate() const {
  if (restartTimeoutMinutes < 0) {
    return "field 'restartTimeoutMinutes': must be 0 or more, not " +
           std::to_string(restartTimeoutMinutes);
  }
  SecureStorageSettings secure = saveSettings.secure;
  secure.origin = "this Core asset (field save.secure)";
  try {
    (void)SecureStorage::CheckSettings(secure);
  } catch (const std::exception& error) {
    return std::string("field 'save': ") + error.what();
  }
  return {};
}

// The manager receives a reference to the store, so ownPreferences_ is declared before save_ in
// the class and is therefore destroyed after it.
SaveGameManager& Core::save() {
  if (!save_) {
    if (preferences_ == nullptr) {
      ownPreferences_ = std::make_unique<EnginePreferencesAdapter>();
      preferences_ = ownPreferences_.get();
    }
    // Works on a copy, so that the origin text does not end up in the asset's own settings.
    SaveGameManagerSettings settings = saveSettings;
    settings.secure.origin = "the Core asset " +
                             (path().empty() ? std::string("made in code") : "'" + path() + "'") +
                             " (fields save.secure.key1, save.secure.key2)";
    save_ = std::make_unique<SaveGameManager>(settings, *preferences_, [] {
      return static_cast<float>(engine::Time::realtimeSinceStartup());
    });
  }
  return *save_;
}

void Core::Initialize() {
  if (RunningCore() == this) {
    DevLog::LogError(kCategory, "Core already exists!");
    return;
  }
  if (initializationState_ != InitializationState::NotInitialized &&
      initializationState_ != InitializationState::ShutDown) {
    DevLog::LogError(kCategory, "Core has already been initialized!");
    return;
  }

  initializationState_ = InitializationState::Initializing;
  RunningCore() = this;
  finalSaveFailed_ = false;

  unbiasedTime_ = engine::Handle<UnbiasedTime>(&UnbiasedTime::Instance());
  save().Initialize();

  // What registers from here on is this start's (its services' handlers), also when the start
  // fails half-way: the shutdown drops exactly those.
  std::vector<const ISaveDataHandler*> before;
  for (const auto& [key, handler] : save().DataHandlers()) before.push_back(handler);
  auto noteStartHandlers = [&] {
    for (const auto& [key, handler] : save().DataHandlers()) {
      if (std::find(before.begin(), before.end(), handler) == before.end())
        startHandlers_.push_back(handler);
    }
  };
  try {
    // The previous locator, if any, goes here: its services were disabled at the last shutdown.
    services_.reset();
    services_ = std::make_unique<ServiceLocator>(serviceCreators);

    InjectServices.Raise();
    services_->Initialize();
    ApplyStackTraceVerbosity();
    OnInitialize();
    save().CreateOrLoadSaveData(/*skipReload=*/true);
  } catch (...) {
    noteStartHandlers();
    throw;
  }
  noteStartHandlers();

  initializationState_ = InitializationState::Initialized;
}

// A null entry throws when the loop reaches it: listeners before it have already run, and the
// waiting callbacks are neither raised nor cleared.
void Core::OnInitialize() {
  for (CoreInitializedEventListener* listener : onInitialize) {
    if (listener == nullptr) throw platform::ArgumentNoneError("onInitialize");
    listener->OnInitialize(*this);
  }
  // Raise reads the list once; clearing afterwards also drops callbacks added meanwhile, so a
  // callback that subscribes during the raise is neither called nor kept.
  WaitingCallbacks().Raise();
  WaitingCallbacks().Clear();
}

void Core::ApplyStackTraceVerbosity() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android:
      SetStackTraceModes(androidStackTraceVerbosity);
      break;
    case engine::RuntimePlatform::IPhonePlayer:
      SetStackTraceModes(iosStackTraceVerbosity);
      break;
    default:
      SetStackTraceModes(editorStackTraceVerbosity);
      break;
  }
}

// Each severity is checked on its own: with warning set to 5 and the rest to 1, one error is
// logged, warnings keep their current mode and the other four are applied.
void Core::SetStackTraceModes(const StackTraceVerbosity& verbosity) {
  const std::pair<engine::LogType, int32_t> modes[] = {
      {engine::LogType::Log, verbosity.log},
      {engine::LogType::Warning, verbosity.warning},
      {engine::LogType::Error, verbosity.error},
      {engine::LogType::Assert, verbosity.assert},
      {engine::LogType::Exception, verbosity.exception},
  };
  for (const auto& [type, mode] : modes) {
    if (mode < 0 || mode > 2) {
      // Not a mode the platform log knows; the current one stays.
      DevLog::LogError(kCategory, "Stack trace mode {0} for {1} is not 0, 1 or 2.", mode,
                       engine::LogTypeName(type));
      continue;
    }
    engine::Debug::SetStackTraceLogType(type, static_cast<engine::StackTraceLogType>(mode));
  }
}

void Core::OnUpdate() {
  // Only a Core that finished its start updates: after a failed start some services were never
  // initialised, and after a shutdown all of them are disabled.
  if (!IsInitialized() || !services_) return;
  // An error from a service leaves this method at once, so the auto-save check is skipped for that
  // frame.
  services_->UpdateServices();
  save().HandleAutoSave();
}

// Tests save_ instead of calling save(), so a pause before the manager exists does not create one.
void Core::OnPause(bool pauseStatus) {
  DevLog::Log(kCategory, "OnApplicationPause ({0})", pauseStatus);
  if (pauseStatus && save_) (void)save_->SaveGame();
}

void Core::OnQuit() {
  DevLog::Log(kCategory, "OnApplicationQuit");
  bool threw = false;
  if (save_) {
    try {
      (void)save_->SaveGame();
    } catch (const std::exception& error) {
      DevLog::LogException(kCategory, error);
      threw = true;
    }
  }
  Shutdown();
  // The storage's shutdown tries once more what the quit's save could not write; what counts is
  // whether the last try went through.
  if (save_ && (threw || save_->LastSaveFailed())) {
    finalSaveFailed_ = true;
    DevLog::LogError(kCategory, "The final save failed: the progress since the last save is lost");
  }
}

void Core::Shutdown() {
  DevLog::Log(kCategory, "Shutdown");
  initializationState_ = InitializationState::ShuttingDown;
  if (services_) services_->DisableServices();
  if (save_) {
    save_->OnShutdown();
    // The next start frees this start's services with the old locator.
    for (const ISaveDataHandler* handler : startHandlers_)
      save_->UnregisterSaveGameHandler(handler);
  }
  startHandlers_.clear();
  if (RunningCore() == this) RunningCore() = nullptr;
  initializationState_ = InitializationState::ShutDown;
}

// Unlike Initialize, this keeps the same locator and does not raise InjectServices or the waiting
// callbacks. The Restarting state holds back OnUpdate, and with it the auto-save, until the save
// game has been reloaded.
void Core::Restart() {
  Core* core = RunningCore();
  if (core == nullptr) {
    DevLog::LogError(kCategory, "Core instance could not be found!");
    return;
  }
  DevLog::Log(kCategory, "Core Restarting");
  SaveGameManager& save = core->save();
  save.EnableSaveGame = false;
  core->initializationState_ = InitializationState::Restarting;
  if (core->services_) core->services_->RestartServices();
  save.Reload();
  save.EnableSaveGame = true;
  DevLog::Log(kCategory, "Core Restart complete");
  core->initializationState_ = InitializationState::Initialized;
}

bool Core::SaveNow() {
  Core* core = RunningCore();
  if (core == nullptr || !core->IsInitialized()) return false;
  return core->save().SaveGame();
}

void Core::AddService(std::shared_ptr<IVelmoraService> service) {
  if (!services_) {
    throw platform::InvalidOperationError("Core has not been initialized!");
  }
  services_->AddService(std::move(service));
}

}  // namespace velmora
