#pragma once
// Internal: the runtime's state, shared by the engine's .cpp files. Not a public header.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/content.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

struct RoutineHandle::State {
  Handle<Behaviour> owner;
  Behaviour* ownerRaw = nullptr;  // for stopping without a live handle check
  Routine routine;
  bool running = false;  // its frame is executing now
  bool stopped = false;  // finished or stopped: to be removed (and destroyed when not running)
};

namespace detail {
inline std::chrono::steady_clock::time_point SteadyNow() {
  return std::chrono::steady_clock::now();
}
inline double Seconds(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}
}  // namespace detail

struct Runtime::Impl {
  RuntimeOptions options;
  platform::TypeRegistry* registry = nullptr;
  std::unique_ptr<Content> content;
  TimeState time;
  std::vector<std::unique_ptr<System>> systems;
  FrameTimes frameTimes;
  FrameTimes timing;  // the frame being measured
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> survivors;

  // Bumped by every change that can flip an object's activeInHierarchy (active flags, parents,
  // destroys, templates becoming live), so that each object can cache the answer until the next.
  std::uint64_t hierarchyEpoch = 1;

  std::vector<Behaviour*> behaviours;  // creation order; null where destroyed
  std::size_t behaviourHoles = 0;
  // Per frame message (Update, LateUpdate, FixedUpdate): the slots in `behaviours` of those that
  // may handle it, in creation order. A behaviour whose class turns out not to handle a message
  // is dropped from that list at its next repack, so a pile of pieces that only draw costs the
  // Update and FixedUpdate walks nothing. `stale`: the entries the last walk found destroyed or
  // not handling the message.
  struct MessageList {
    std::vector<std::size_t> slots;
    std::size_t stale = 0;
  };
  static constexpr std::array<std::uint8_t, 3> kMessages = {
      Behaviour::kUnusedUpdate, Behaviour::kUnusedLateUpdate, Behaviour::kUnusedFixedUpdate};
  std::array<MessageList, kMessages.size()> messageLists;  // by index in kMessages
  static std::size_t MessageIndex(std::uint8_t message);
  void RepackBehaviours();
  std::vector<Handle<Behaviour>> pendingStart;

  struct PendingDestroy {
    Handle<Object> target;
    double due;
  };
  std::vector<PendingDestroy> destroyQueue;
  // Destroyed objects wait here until no callback runs, so that a callback that destroyed its own
  // object can return safely.
  std::vector<std::unique_ptr<Object>> graveyard;
  int callbackDepth = 0;

  std::vector<std::shared_ptr<RoutineHandle::State>> routines;
  struct InvokeEntry {
    Handle<Behaviour> owner;
    Behaviour* ownerRaw;
    std::string name;
    std::function<void()> call;  // empty: call `name` through the registry
    double due;
    double repeat;  // <= 0: once
    bool cancelled = false;
  };
  std::vector<InvokeEntry> invokes;

  int pendingScene = -1;
  bool quitRequested = false;
  bool shutDown = false;
  bool closing = false;  // the destructor is taking the systems down
  std::string fatalError;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastFrame;

  Runtime* self = nullptr;

  // Runs a callback of user code: counts the depth and logs what escapes.
  template <class F>
  void Call(F&& f) {
    ++callbackDepth;
    try {
      f();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
    --callbackDepth;
  }

  /// Brings every component of the subtree to the state its flags ask for: Awake, OnEnable,
  /// OnDisable; stops routines of behaviours on inactive objects.
  void Refresh(GameObject& root);
  void RefreshComponent(Component& c);
  void RegisterBehaviour(Behaviour& b);
  void UnregisterBehaviour(Behaviour& b);
  /// Destroys now: callbacks, handles cleared, memory parked in the graveyard.
  void DestroyNow(Object& object);
  void DestroyObjectTree(GameObject& go);
  void DestroyComponent(Component& c, bool fromObject);
  void FreeGraveyard();
  void StopRoutines(Behaviour& b);
  void CancelInvokes(Behaviour& b, const std::string* name);
  /// Moves a subtree's objects (ownership) into another scene.
  void MoveToScene(GameObject& root, Scene& target);
  /// Scene of an object, owning unique_ptr found and removed.
  std::unique_ptr<GameObject> TakeFromScene(GameObject& go);
  /// Activates (wakes) freshly built dormant objects: clears their template flag, runs Awake and
  /// OnEnable in order.
  void Wake(const std::vector<GameObject*>& roots);
  void UnloadScene(Scene& scene);
  static void AttachComponent(GameObject& go, std::unique_ptr<Component> c) {
    go.Attach(std::move(c));
  }
  /// Parents a freshly copied (dormant) root under a live parent.
  void AttachCopy(Transform& child, Transform& parent, bool keepWorldPose);
  platform::Result<void> LoadSceneIndex(int buildIndex);
  platform::Result<void> LoadSceneFile(const std::string& path, int buildIndex);

  void RunStart();
  void RunFixedSteps();
  // Adds the time since `since` to the group's share of this frame; returns the clock read.
  std::chrono::steady_clock::time_point Charge(SystemGroup group,
                                               std::chrono::steady_clock::time_point since);
  template <class F>
  void ForEachRunning(std::uint8_t message, F&& f);  // skips behaviours that do not handle it
  void RunRoutines();
  void RunInvokes();
  void RunDestroys(bool all);
};

/// Creates a GameObject owned by `scene` (dormant objects are templates-in-waiting: no callbacks
/// until woken).
GameObject& NewGameObject(Runtime& runtime, Scene& scene, std::string name, bool dormant);
namespace detail {
/// A dormant copy of `original` (children, components, registered fields; references inside the
/// copied hierarchy redirected) owned by `scene`.
GameObject& CopyDormant(const GameObject& original, Runtime& rt, Scene& scene);
}  // namespace detail

/// A new empty Scene object (the runtime owns it once adopted).
std::unique_ptr<Scene> NewScene(std::string name, int buildIndex, std::string path);

}  // namespace velmora::engine
