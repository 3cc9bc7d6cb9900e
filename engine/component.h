#pragma once
// Component: something attached to a GameObject. Behaviour (behaviour.h) adds the enabled flag and
// the frame callbacks; Transform is the one component every object has.

#include <vector>

#include "engine/object.h"

namespace velmora::engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  /// The owning object (a component never exists without one).
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  /// Shorthands for the same calls on gameObject().
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

 protected:
  Component() = default;

  // Lifecycle callbacks, called by the runtime on the main thread.
  /// Once, when the component first exists on an active object (at once for AddComponent,
  /// Instantiate and scene loads), before OnEnable.
  virtual void Awake() {}
  /// Each time the component becomes enabled on an object active in the hierarchy.
  virtual void OnEnable() {}
  /// Each time it stops being enabled and active (also before OnDestroy).
  virtual void OnDisable() {}
  /// Once, when destroyed (only for components that got Awake).
  virtual void OnDestroy() {}

 private:
  friend class Runtime;
  friend class GameObject;
  friend class Object;
  friend class Behaviour;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool enabledNotified_ = false;  // OnEnable sent without a matching OnDisable yet
  bool destroyPending_ = false;
  bool destroyed_ = false;
};

}  // namespace velmora::engine
