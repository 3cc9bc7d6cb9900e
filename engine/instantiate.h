#pragma once
// Instantiate: copies of game objects and templates, and finding objects by type.
//
// A copy duplicates the object with its children and components: every registered field of every
// component is copied through the type registry, and references that point inside the copied
// hierarchy are redirected to the copies (references outside keep their targets). Run-time state
// that is not a registered field starts from the component's defaults. The copy gets Awake and
// OnEnable at once (when active), Start in the next frame. Its name is the original's name plus
// " (Clone)". Templates (content templates, see Content::LoadTemplate) are copied the same way.

#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"

namespace velmora::engine {

namespace detail {
Component* CorrespondingComponent(const Component& original, GameObject& copy);
}

/// A copy in the active scene, at the original's world position and rotation, as a root.
GameObject& Instantiate(const GameObject& original);
/// A copy placed under `parent` (null: a root). With `instantiateInWorldSpace` it keeps the
/// original's world pose, otherwise the original's local values become local to `parent`.
GameObject& Instantiate(const GameObject& original, Transform* parent,
                        bool instantiateInWorldSpace = false);
/// A copy at a world position and rotation, optionally under `parent`.
GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

/// Copies the component's object and returns the copy's corresponding component.
template <class T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& component,
                                                        Transform* parent = nullptr) {
  GameObject& copy = Instantiate(component.gameObject(), parent, parent == nullptr);
  return static_cast<T&>(*detail::CorrespondingComponent(component, copy));
}

/// The first component (or object) of type T on an object active in the hierarchy (or any, with
/// `includeInactive`) in the loaded scenes, in scene and creation order; null when none.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

namespace detail {
std::vector<GameObject*> AllLoadedObjects();
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* go : detail::AllLoadedObjects()) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if constexpr (std::is_same_v<T, GameObject>) {
      out.push_back(go);
    } else {
      for (T* c : go->GetComponents<T>()) out.push_back(c);
    }
  }
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
  for (GameObject* go : detail::AllLoadedObjects()) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if constexpr (std::is_same_v<T, GameObject>) {
      return go;
    } else {
      if (T* c = go->GetComponent<T>()) return c;
    }
  }
  return nullptr;
}

}  // namespace velmora::engine
