#pragma once
// UtilityExtensions: everyday operations on scene objects, their components and transforms, and
// physics layers. Stateless; main thread only, like every operation on scene objects.
//
// Sections: components | creation and parenting | visibility and orientation | layers and assets.
//
// Arguments are not checked unless stated: a missing object is a programmer error. "Parenting"
// below means: attach to `parent` keeping the world pose for the moment, set the object's own
// layer (not its children's), then reset the local values -- so the object ends exactly on the
// parent's origin (or at `localPosition` in the parent's space) with the parent's orientation and
// scale. A null parent makes the object a root at the world origin.

#include <cstdint>
#include <vector>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layers.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace velmora {

class UtilityExtensions {
 public:
  // ---- Components ----

  /// The object's T, or a new T added to it when it has none.
  template <class T>
  static T& GetOrCreateComponent(engine::GameObject& go) {
    if (T* existing = go.GetComponent<T>()) return *existing;
    return go.AddComponent<T>();
  }
  template <class T>
  static T& GetOrCreateComponent(const engine::Component& component) {
    return GetOrCreateComponent<T>(component.gameObject());
  }

  /// Cached look-up: returns `check` when it holds a live component; otherwise sets it to the
  /// object's T, or, when there is none and `create` is true, to a new T. Returns `check` (null
  /// when there is none and nothing was created). The caller keeps `check` as its cache.
  template <class T>
  static T* GetComponentSmart(engine::GameObject& go, engine::Handle<T>& check, bool create) {
    if (T* cached = check.Get()) return cached;
    check = go.GetComponent<T>();
    if (!check && create) check = &go.AddComponent<T>();
    return check.Get();
  }
  template <class T>
  static T* GetComponentSmart(const engine::Component& component, engine::Handle<T>& check,
                              bool create) {
    return GetComponentSmart(component.gameObject(), check, create);
  }

  /// The T of each direct child that has one, in child order (grandchildren are not searched).
  template <class T>
  static std::vector<T*> GetComponentsInImmediateChildren(const engine::Transform& transform) {
    std::vector<T*> found;
    found.reserve(transform.childCount());
    for (engine::Transform* child : transform.children()) {
      if (T* c = child->gameObject().GetComponent<T>()) found.push_back(c);
    }
    return found;
  }

  /// Deactivates and destroys every child of the component's object, last child first (at once
  /// when `immediate`, else at the end of the frame; deactivating first hides a deferred destroy
  /// at once), then sends "OnChildrenDestroyed" upwards from the object (no receiver needed). A
  /// missing component logs "Behaviour null, cannot release children" and does nothing else.
  static void DestroyChildren(engine::Handle<engine::Component> component, bool immediate = false);

  // ---- Creation and parenting ----

  /// Copies `obj` (the copy starts where the template is, as a root), then parents it.
  static engine::GameObject& Instantiate(const engine::GameObject& obj, engine::Transform* parent,
                                         int layer);
  static engine::GameObject& Instantiate(const engine::GameObject& obj, engine::Transform* parent,
                                         int layer, engine::Vector3 localPosition);
  /// The same for a component's object: returns the copy's corresponding component and delivers
  /// the copy through `go`.
  template <class T>
  requires std::is_base_of_v<engine::Component, T>
  static T& Instantiate(const T& obj, engine::GameObject*& go, engine::Transform* parent,
                        int layer) {
    T& copy = engine::Instantiate(obj);
    go = &copy.gameObject();
    SetParent(*go, parent, layer);
    return copy;
  }
  template <class T>
  requires std::is_base_of_v<engine::Component, T>
  static T& Instantiate(const T& obj, engine::GameObject*& go, engine::Transform* parent, int layer,
                        engine::Vector3 localPosition) {
    T& copy = engine::Instantiate(obj);
    go = &copy.gameObject();
    SetParent(*go, parent, layer, localPosition);
    return copy;
  }
  static engine::GameObject& Instantiate(const engine::GameObject& obj, engine::GameObject*& go,
                                         engine::Transform* parent, int layer);
  static engine::GameObject& Instantiate(const engine::GameObject& obj, engine::GameObject*& go,
                                         engine::Transform* parent, int layer,
                                         engine::Vector3 localPosition);

  /// Copies `obj` and parents it under `parent`'s transform on the layer of `parent`'s object.
  static engine::GameObject& InstantiateSmart(const engine::GameObject& obj,
                                              const engine::Component& parent);
  static engine::GameObject& InstantiateSmart(const engine::GameObject& obj,
                                              const engine::Component& parent,
                                              engine::Vector3 localPosition);
  template <class T>
  requires std::is_base_of_v<engine::Component, T>
  static T& InstantiateSmart(const T& obj, const engine::Component& parent) {
    T& copy = engine::Instantiate(obj);
    SetParent(copy.transform(), &parent.transform(), parent.gameObject().layer());
    return copy;
  }
  template <class T>
  requires std::is_base_of_v<engine::Component, T>
  static T& InstantiateSmart(const T& obj, const engine::Component& parent,
                             engine::Vector3 localPosition) {
    T& copy = engine::Instantiate(obj);
    SetParent(copy.transform(), &parent.transform(), parent.gameObject().layer(), localPosition);
    return copy;
  }

  static void SetParent(engine::GameObject& go, engine::Transform* parent, int layer);
  static void SetParent(const engine::Component& component, engine::Transform* parent, int layer);
  static void SetParent(engine::Transform& t, engine::Transform* parent, int layer);
  static void SetParent(engine::GameObject& go, engine::Transform* parent, int layer,
                        engine::Vector3 localPosition);
  static void SetParent(engine::Transform& t, engine::Transform* parent, int layer,
                        engine::Vector3 localPosition);

  /// Local position (0, 0, 0), local rotation identity, local scale (1, 1, 1).
  static void ResetTransform(engine::Transform& transform);
  static void ResetTransform(engine::Transform& transform, engine::Vector3 localPosition,
                             engine::Quaternion localRotation, engine::Vector3 localScale);

  /// Destroys at once when `immediate`, else at the end of the frame.
  static void Destroy(engine::Object& obj, bool immediate);

  // ---- Visibility and orientation ----

  static void Hide(engine::GameObject& go) { go.SetActive(false); }
  static void Hide(const engine::Component& c) { c.gameObject().SetActive(false); }
  static void Show(engine::GameObject& go) { go.SetActive(true); }
  static void Show(const engine::Component& c) { c.gameObject().SetActive(true); }
  static void Show(engine::GameObject& go, bool active) { go.SetActive(active); }
  static void Show(const engine::Component& c, bool active) { c.gameObject().SetActive(active); }
  /// The object's own active flag.
  static bool IsVisibleLocal(const engine::Component& c) { return c.gameObject().activeSelf(); }
  /// Whether the object is active in the hierarchy.
  static bool IsVisible(const engine::Component& c) { return c.gameObject().activeInHierarchy(); }

  /// Turns `t` about the vertical axis only, to look at (worldPos.x, t's own y, worldPos.z) with
  /// world up. A point straight above or below `t` gives no direction: the rotation stays.
  static void LookAtHorizontal(engine::Transform& t, const engine::Transform& other);
  static void LookAtHorizontal(engine::Transform& t, engine::Vector3 worldPos);
  /// 2D facing: world forward stays (0, 0, 1) and the up axis points from `t` towards worldPos in
  /// the x-y plane (worldPos.z is not used). A point with t's own x and y gives no direction: the
  /// rotation stays.
  static void LookAt2D(engine::Transform& t, engine::Vector3 worldPos);

  // ---- Layers and assets ----

  /// mask AND (1 << (layer AND 31)), read as a signed 32-bit integer, is > 0. Layer 31 therefore
  /// never tests true, and layer 37 tests bit 5.
  static bool IsInLayerMask(engine::LayerMask mask, int layer);
  static bool IsInLayerMask(engine::LayerMask mask, const engine::GameObject& obj) {
    return IsInLayerMask(mask, obj.layer());
  }

  /// An editor-time save of a configuration asset; does nothing in the running game.
  static void SaveAsset(engine::Object& so) { (void)so; }
};

}  // namespace velmora
