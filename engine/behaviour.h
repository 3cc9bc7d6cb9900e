#pragma once
// Behaviour: a component with an enabled flag and the frame callbacks. Gameplay code derives from
// it and overrides the callbacks it needs (all are optional and do nothing by default).
//
// Callback order in a frame (runtime.h has the full frame order):
//   Start (once, before the first Update/FixedUpdate, in the frame after the behaviour was created
//   or first enabled) -> FixedUpdate (0..n times) with trigger/collision callbacks after each
//   physics step -> Update -> resumed routines and due Invoke calls -> LateUpdate.
// Frame callbacks reach only enabled behaviours on objects active in the hierarchy that have had
// Start. Behaviours run in creation order. Application events (pause, focus, quit) reach every
// enabled behaviour on an active object.
//
// Everything may be called from inside any callback, routine or event handler: destroying objects
// (deferred or immediate), creating and instantiating objects, adding components, starting
// routines, loading a scene. Objects created during a frame get Start in the next frame.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"

namespace velmora::engine {

class Collider;   // engine/physics
class Collision;  // engine/physics: contact points, normals, relative velocity, the other collider

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  /// OnEnable / OnDisable run at once when the object is active in the hierarchy.
  void SetEnabled(bool enabled);
  /// Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // ---- Routines (routine.h) ----
  /// Starts `routine` owned by this behaviour; it runs at once up to its first wait. Starting a
  /// routine on an inactive object logs an error and does not start it (empty handle).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // ---- Delayed calls (game time) ----
  /// Calls the registered parameterless method `method` of this behaviour after `seconds` of game
  /// time (in the routine step of the first frame at or past that time). Delayed calls run while
  /// the behaviour exists, enabled or not; they die with it. An unknown method logs an error when
  /// it falls due.
  void Invoke(std::string_view method, float seconds);
  /// The same with a callable (identified for CancelInvoke(name) by `name`, may be empty).
  void Invoke(std::function<void()> call, float seconds, std::string name = {});
  /// Repeats every `repeatSeconds` after the first call at `seconds`.
  void InvokeRepeating(std::string_view method, float seconds, float repeatSeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;

 protected:
  Behaviour() = default;

  // Frame callbacks.
  virtual void Start() {}
  // The empty versions mark the message unused for this object, and the runtime stops sending it
  // (a scene full of cut pieces carries hundreds of behaviours that never update).
  virtual void Update() { unusedMessages_ |= kUnusedUpdate; }
  virtual void LateUpdate() { unusedMessages_ |= kUnusedLateUpdate; }
  /// Every fixed step (Time::fixedDeltaTime(), default 1/50 s), before the physics step.
  virtual void FixedUpdate() { unusedMessages_ |= kUnusedFixedUpdate; }
  // Physics callbacks, sent by the physics system after its step to the enabled behaviours of
  // both objects (when active in the hierarchy).
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
  // Application events.
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}

 private:
  friend class Runtime;
  friend void SendTriggerEnter(class GameObject&, Collider&);
  friend void SendTriggerExit(class GameObject&, Collider&);
  friend void SendCollisionEnter(class GameObject&, const Collision&);
  friend void SendCollisionExit(class GameObject&, const Collision&);
  enum : std::uint8_t { kUnusedUpdate = 1, kUnusedLateUpdate = 2, kUnusedFixedUpdate = 4 };
  bool enabled_ = true;
  bool started_ = false;
  std::uint8_t unusedMessages_ = 0;                  // frame messages the class does not handle
  std::size_t slot_ = static_cast<std::size_t>(-1);  // index in the runtime's behaviour list
};

/// Physics dispatch (called by engine/physics after its step): OnTriggerEnter / OnCollisionEnter
/// (and the exits) on every enabled behaviour of `receiver` when it is active in the hierarchy.
void SendTriggerEnter(GameObject& receiver, Collider& other);
void SendTriggerExit(GameObject& receiver, Collider& other);
void SendCollisionEnter(GameObject& receiver, const Collision& collision);
void SendCollisionExit(GameObject& receiver, const Collision& collision);

}  // namespace velmora::engine
