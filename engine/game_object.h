#pragma once
// GameObject: a named thing in a scene with a tag, a layer, an active flag, a Transform and
// components. Created with GameObject::Create (in the active scene), by a scene load or by
// Instantiate from a template (object.h / instantiate.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/transform.h"

namespace velmora::platform {
class TypeInfo;
}

namespace velmora::engine {

class Scene;
class Runtime;

class GameObject final : public Object {
 public:
  /// A new empty active object named `name` at the world origin, a root of the active scene of
  /// the current runtime.
  static GameObject& Create(std::string name = "GameObject");

  Transform& transform() const { return *transform_; }

  const std::string& tag() const { return tag_; }  ///< "Untagged" by default
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Physics layer 0..31 (layers.h names them).
  int layer() const { return layer_; }
  void SetLayer(int layer);

  /// Its own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active and every ancestor active (and not a template).
  bool activeInHierarchy() const;
  /// Sets the own flag; enabling/disabling callbacks run at once for the affected subtree.
  /// Deactivating stops the routines of its behaviours.
  void SetActive(bool active);

  /// The scene it belongs to (the survivors' scene after DontDestroyOnLoad); null for templates.
  Scene* scene() const { return isTemplate_ ? nullptr : scene_; }
  Runtime& runtime() const { return *runtime_; }
  /// True for the root or a child of a loaded template (never awake; Instantiate copies it).
  bool isTemplate() const { return isTemplate_; }

  /// Adds a new T. Awake and OnEnable run at once when the object is active in the hierarchy
  /// (otherwise on its first activation).
  template <class T>
  T& AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must be a Component");
    static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
    T* c = new T();
    Attach(std::unique_ptr<Component>(c));
    return *c;
  }
  /// Adds a component of a registered type by its TypeInfo; null when it is not a creatable
  /// Component.
  Component* AddComponent(const platform::TypeInfo& type);

  /// The first component that is a T (Transform included), or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Depth first: this object, then children in order. Inactive objects are skipped unless
  /// `includeInactive` (this object itself is always searched).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    std::vector<T*> all = GetComponentsInChildren<T>(includeInactive, true);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false,
                                          bool firstOnly = false) const {
    std::vector<T*> out;
    CollectInChildren(
        includeInactive, firstOnly,
        [&](Component* c) {
          if (T* t = dynamic_cast<T*>(c)) {
            out.push_back(t);
            return true;
          }
          return false;
        },
        true);
    return out;
  }
  /// This object, then its parents upwards.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      const GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy() && &go != this) continue;
      if (T* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
  }
  /// Components in order (Transform first). Components being destroyed are included until the
  /// end of the frame.
  std::vector<Component*> components() const;

  /// Calls the parameterless method `method` (by registry name) on every component of this object
  /// that has one; returns how many were called. No receiver is not an error.
  int SendMessage(std::string_view method);
  /// The same on this object and then each ancestor.
  int SendMessageUpwards(std::string_view method);

  /// First active object of that name in the loaded scenes, or null.
  static GameObject* Find(std::string_view name);
  /// First active object with that tag, or null.
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  ~GameObject() override;

 private:
  friend class Runtime;
  friend class Scene;
  friend class Component;
  friend class Content;
  friend class Object;
  friend class Transform;
  friend GameObject& NewGameObject(Runtime&, Scene&, std::string, bool);
  GameObject(Runtime& runtime, std::string name);
  void Attach(std::unique_ptr<Component> component);
  bool CollectInChildren(bool includeInactive, bool firstOnly,
                         const std::function<bool(Component*)>& take, bool isStart) const;

  Runtime* runtime_;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool isTemplate_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  // activeInHierarchy walks every ancestor and is asked many times a frame: keep the answer
  // until the runtime's hierarchy epoch moves (0 never matches, so a new object computes).
  mutable std::uint64_t activeEpoch_ = 0;
  mutable bool activeCached_ = false;

  void HierarchyChanged();
};

// ---- Component shorthands ----
template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace velmora::engine
