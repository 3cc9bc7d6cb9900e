#pragma once
// Runtime: the engine's frame loop, its objects, scenes, clocks and systems.
//
// One Runtime exists at a time (Runtime::Current()); the static facades (Time, SceneManager,
// GameObject::Create/Find, Object::Destroy/Instantiate, Random, Resources) act on it.
//
// Frame order (Frame()):
//   1. clocks advance; systems' BeginFrame
//   2. Start for behaviours that have not started (created or first enabled since last frame)
//   3. fixed steps, as many as the accumulated game time needs: every FixedUpdate, then each
//      system's FixedStep (the physics step with its trigger and collision callbacks)
//   4. Update
//   5. routines whose wait is over are resumed; due delayed calls (Invoke) run; systems'
//      AfterUpdate
//   6. LateUpdate
//   7. systems' Render
//   8. deferred destroys (Object::Destroy) and then a pending scene change; systems' EndFrame
// Threads: everything on the thread that created the Runtime.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/system.h"
#include "platform/errors/result.h"

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

class Content;
class GameObject;
class Scene;
class Object;
class Behaviour;
struct TimeState;

enum class ClockMode {
  Fixed,  ///< every clock advances by RuntimeOptions::frameSeconds per frame (headless, tests)
  Real,   ///< real deltas from the steady clock (a window run)
};

/// Where the last frame's time went, in seconds of the steady clock. Scripts: every behaviour
/// callback, routine and delayed call; the others: the FixedStep and Render calls of the systems
/// in that group (System::group). Measured with a few clock reads per phase, always.
struct FrameTimes {
  double scripts = 0;
  double physics = 0;
  double rendering = 0;
  double ui = 0;
  double total = 0;  ///< the whole frame, systems of no group included
};

struct RuntimeOptions {
  /// The type registry for content and names; null: platform::TypeRegistry::Default(). The
  /// engine's own types are registered into it by the constructor.
  platform::TypeRegistry* registry = nullptr;
  /// Root of the content folder (holding build.json, physics_layers.json, scenes/, ...). Empty:
  /// no content (objects are built in code; scene loading by index is unavailable).
  std::filesystem::path contentRoot{};
  ClockMode clock = ClockMode::Fixed;
  double frameSeconds = 1.0 / 60.0;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  /// Destroys every object (OnDisable, OnDestroy) without application events; call Shutdown()
  /// first for the quit path.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The running runtime, or null.
  static Runtime* Current();
  /// The running runtime; asserts that one exists.
  static Runtime& Get();

  platform::TypeRegistry& registry() const;
  /// The content store (build list, assets, templates, physics layers). Without a content root
  /// it is empty but usable.
  Content& content() const;
  const RuntimeOptions& options() const;

  // ---- Frames ----
  /// One frame; the clock mode gives the real delta.
  void Frame();
  /// One frame with exactly `realSeconds` of unscaled time (tests: any delta, e.g. 0.5 s).
  void Frame(double realSeconds);
  /// Frames begun so far.
  std::uint64_t frameCount() const;
  /// The last finished frame's times.
  const FrameTimes& frameTimes() const;
  TimeState& time() const;

  // ---- Systems ----
  /// Adds a system (owned by the runtime); its entry points run after those added earlier.
  template <class S, class... Args>
  S& AddSystem(Args&&... args) {
    static_assert(std::is_base_of_v<System, S>);
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    AddSystem(std::move(s));
    return ref;
  }
  void AddSystem(std::unique_ptr<System> system);
  /// The first system that is an S, or null.
  template <class S>
  S* GetSystem() const {
    for (System* s : systems())
      if (S* t = dynamic_cast<S*>(s)) return t;
    return nullptr;
  }
  std::vector<System*> systems() const;
  /// True while the destructor takes the systems down (first to last): a system's destructor may
  /// still look up the systems after it, but no system can be added any more.
  bool closing() const;

  // ---- Scenes ----
  /// The active scene (an empty code scene named "Untitled" until one is loaded).
  Scene& activeScene() const;
  /// The survivors' scene (DontDestroyOnLoad).
  Scene& survivorsScene() const;
  /// Loads build-list scene `buildIndex` now, outside a frame (boot, tests): destroys the active
  /// scene's objects and runs Awake/OnEnable of the new ones. A content error fails with the
  /// error line (also logged) and changes nothing.
  platform::Result<void> LoadSceneNow(int buildIndex);
  /// Loads a scene file (path relative to the content root) now, as LoadSceneNow.
  platform::Result<void> LoadSceneFileNow(std::string_view path, int buildIndex = -1);
  /// Requests a scene change at the end of the frame (SceneManager::LoadScene).
  void RequestScene(int buildIndex);
  /// Loaded scenes: the active one, then the survivors'.
  std::vector<Scene*> scenes() const;

  // ---- Application events (the window layer and the headless runner call these) ----
  /// OnApplicationPause(paused) to every enabled behaviour on an active object.
  void SendPause(bool paused);
  void SendFocus(bool focused);
  void SendQuit();
  /// The quit path of a window close: pause(true), then quit, then every object is destroyed.
  /// Idempotent.
  void Shutdown();
  /// Asks the frame loop to stop after the current frame (Application::Quit).
  void RequestQuit();
  bool quitRequested() const;

  /// A fatal error during the run (a scene that fails to load): the one error line, logged; the
  /// runner exits non-zero with it. Empty when none.
  const std::string& fatalError() const;
  void SetFatalError(std::string line);

  /// Every live behaviour in creation order (null slots skipped). For tools and tests.
  std::vector<Behaviour*> behaviours() const;
  /// Every live object of the loaded scenes, in scene then creation order.
  std::vector<GameObject*> allObjects() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::engine
