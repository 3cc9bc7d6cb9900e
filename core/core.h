#pragma once
// Core: the root of the framework -- a configuration asset that owns the services (through a
// ServiceLocator), the save-game manager and a reference to the unbiased clock, and carries them
// through one lifecycle: initialise, update every frame, save on pause, restart, shut down on quit.
//
// One Core runs at a time; it is Core::Instance() from the start of Initialize until Shutdown.
// Framework code and the game reach services through Core::GetService<T>(). A CoreBehaviour in the
// first scene starts the Core and forwards frames, pause and quit to it.
//
// Initialize, in order: state Initializing and Instance set; the clock taken (created on first
// use); the save manager's reloading flag cleared; a new locator built from `serviceCreators`
// (every service created, in order); InjectServices raised; every service initialised in order;
// the stack-trace modes applied; the `onInitialize` listeners called in order, then the waiting
// OnInitialized callbacks (once, then forgotten); the save game loaded unless a listener did;
// state Initialized. An error in any step propagates to the caller and leaves the Core
// Initializing with Instance set (a further Initialize then only logs "Core already exists!").
//
// Log lines use the category "Core" through DevLog (Log and Warning lines are dropped there).
// Threads: the main thread, except that subscribing to InjectServices and OnInitialized is atomic.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core_initialized_event_listener.h"
#include "core/service.h"
#include "core/service_locator.h"
#include "core/stack_trace_verbosity.h"
#include "engine/object.h"
#include "engine/scriptable_object.h"
#include "persistence/preference_store.h"
#include "persistence/save_game_manager.h"
#include "platform/datetime/date_time.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

class UnbiasedTime;

enum class InitializationState : int32_t {
  NotInitialized = 0,
  Initializing = 1,
  Restarting = 2,
  Initialized = 3,
  ShuttingDown = 4,
  ShutDown = 5,
};

class Core : public engine::ScriptableObject {
 public:
  Core();
  ~Core() override;

  /// ---- Edited configuration ----
  /// One creator per service; array order is creation order. Assets, not owned.
  std::vector<ServiceCreator*> serviceCreators;
  /// Listeners called when initialisation completes, in order. Assets, not owned.
  std::vector<CoreInitializedEventListener*> onInitialize;
  /// Restart time-out in minutes. Kept as configuration: nothing restarts the Core on its own.
  int32_t restartTimeoutMinutes = 120;
  /// Stack-trace modes on desktop (any platform but Android and iOS), Android and iOS.
  StackTraceVerbosity editorStackTraceVerbosity;
  StackTraceVerbosity androidStackTraceVerbosity;
  StackTraceVerbosity iosStackTraceVerbosity;
  /// Settings of the save-game manager and its secure storage (content field "save"). Read when the
  /// manager is made, at the first Initialize (or the first call of save()).
  SaveGameManagerSettings saveSettings;

  /// Raised once per initialisation, after the services are created and before they are
  /// initialised; handlers add further services with AddService.
  platform::Event<> InjectServices;

  /// ---- Program-wide access ----
  /// The running Core, or null.
  [[nodiscard]] static Core* Instance();

  /// The one service of kind T of the running Core. Null, with the error line "Core instance could
  /// not be found!" without a running Core, "Core has not been initialized!" before its locator
  /// exists, or the locator's "Service of type {0} could not be found!". Raises
  /// InvalidOperationError when several services are a T. Valid while the Core's locator lives.
  template <class T>
  [[nodiscard]] static T* GetService() {
    ServiceLocator* locator = RunningLocator();
    return locator ? locator->GetService<T>() : nullptr;
  }

  /// Callbacks waiting for the next completed initialisation. Adding while a running Core is
  /// Initialized calls `callback` at once and does not keep it; otherwise it is kept (in order)
  /// until the next initialisation calls it once. Remove takes a kept callback out again.
  static void AddOnInitialized(platform::HandlerId id, std::function<void()> callback);
  static platform::HandlerId AddOnInitialized(std::function<void()> callback);
  static bool RemoveOnInitialized(const platform::HandlerId& id);
  [[nodiscard]] static size_t WaitingOnInitializedCount();

  /// Restarts the running Core's restartable services and reloads the save game; logs an error and
  /// does nothing when no Core is running.
  static void Restart();

  /// Saves the running Core's game now: for a change that the player would hate to lose (an
  /// answer to a consent question, a won level, a setting), which must not wait for the next
  /// auto-save, pause or quit. Returns the save's result; false without saving while no Core is
  /// Initialized (a Core still starting saves what it holds with its first save).
  static bool SaveNow();

  /// ---- State ----
  [[nodiscard]] InitializationState State() const { return initializationState_; }
  [[nodiscard]] bool IsInitialized() const {
    return initializationState_ == InitializationState::Initialized;
  }

  /// The clock's time: local, UTC, and the same UTC value again. 0001-01-01 before the Core has
  /// taken the clock (or once the clock's object is gone).
  [[nodiscard]] platform::DateTime CurrentTimeLocal() const;
  [[nodiscard]] platform::DateTime CurrentTimeUtc() const;
  [[nodiscard]] platform::DateTime CurrentTime() const { return CurrentTimeUtc(); }
  /// True once the clock has received a network time.
  [[nodiscard]] bool TimeConfidenceHigh() const;

  /// ---- Lifecycle ----
  void Initialize();
  /// Every updatable service's Update, then the auto-save check. Does nothing unless Initialized
  /// (after a failed start, or after a shutdown).
  void OnUpdate();
  /// Logs "OnApplicationPause (True|False)"; pausing saves the game, resuming does not.
  void OnPause(bool pauseStatus);
  /// Logs "OnApplicationQuit", saves (a failure is logged as an exception), then Shutdown. When
  /// the last of those saves fails, FinalSaveFailed() reads true, with an error line.
  void OnQuit();
  /// True after a quit whose final save failed (the progress since the last good save is lost);
  /// the boot component ends the run as failed with it. Cleared by the next Initialize.
  [[nodiscard]] bool FinalSaveFailed() const { return finalSaveFailed_; }
  /// Disables every service in order, lets the secure storage save pending changes and unload,
  /// drops the save-data handlers this start registered (handlers registered by others stay),
  /// clears Instance; state ShuttingDown, then ShutDown.
  void Shutdown();
  /// Adds a service to the running locator (for InjectServices handlers). Raises
  /// InvalidOperationError before the locator exists.
  void AddService(std::shared_ptr<IVelmoraService> service);
  void AddService(IVelmoraService& service) { AddService(ServiceCreator::Borrow(service)); }
  /// Kept for callers of the framework's interface; has no effect.
  void ClearSaveAndQuit() {}

  /// The save-game manager, made with `saveSettings` on first use. Owned by the Core.
  [[nodiscard]] SaveGameManager& save();
  /// The locator of the current initialisation; null before the first one.
  [[nodiscard]] ServiceLocator* services() const { return services_.get(); }
  /// The clock taken at initialisation; null before it (or once its object is destroyed).
  [[nodiscard]] UnbiasedTime* unbiasedTime() const;

  /// The preference store the save game lives in; the engine's shared store unless set before the
  /// save-game manager is made. Not owned; must outlive the Core.
  void SetPreferenceStore(IPreferenceStore* store);

  /// Internal steps of Initialize, public for tests and tools.
  void OnInitialize();
  void ApplyStackTraceVerbosity();

  static void Reflect(platform::TypeBuilder<Core>& type);  // core_types.cpp

  /// The configuration checks of the start that need no running program (the restart time-out,
  /// the storage settings and key texts), run when the asset loads: a Core that could not start
  /// fails its content file, in the game and in the content checker alike.
  [[nodiscard]] std::string Validate() const override;

 private:
  static ServiceLocator* RunningLocator();
  static void SetStackTraceModes(const StackTraceVerbosity& verbosity);

  InitializationState initializationState_ = InitializationState::NotInitialized;
  engine::Handle<UnbiasedTime> unbiasedTime_;
  std::unique_ptr<IPreferenceStore> ownPreferences_;
  IPreferenceStore* preferences_ = nullptr;
  std::unique_ptr<SaveGameManager> save_;
  std::unique_ptr<ServiceLocator> services_;
  // The save-data handlers registered while this start ran (its services' own).
  std::vector<const ISaveDataHandler*> startHandlers_;
  bool finalSaveFailed_ = false;
};

}  // namespace velmora
