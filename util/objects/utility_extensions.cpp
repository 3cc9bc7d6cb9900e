/*
 * Implements the non-template half of the scene helpers: copying, parenting, resetting, destroying
 * and turning objects, and testing layer masks. The overloads taking objects, components or fewer
 * arguments are thin forwards; creation copies first and then runs through the one SetParent that
 * takes a transform and a local position, which ends in ResetTransform. A change to that SetParent
 * therefore reaches the creation helpers here and the templates in the header. No state is kept
 * between calls.
 */
#include "util/objects/utility_extensions.h"

#include "devlog/dev_log.h"

namespace velmora {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

void UtilityExtensions::DestroyChildren(engine::Handle<engine::Component> component,
                                        bool immediate) {
  if (!component) {
    DevLog::Log(std::string_view{}, "Behaviour null, cannot release children");
    return;
  }
  Transform& transform = component->transform();
  // Destroying children can run callbacks that destroy this object too, so the transform is held
  // through a handle that can be tested after the loop; the plain reference could dangle by then.
  engine::Handle<Transform> self(transform);
  // A copy: an immediate destroy takes the child out of the list being walked.
  const std::vector<Transform*> children = transform.children();
  std::vector<engine::Handle<GameObject>> targets;
  targets.reserve(children.size());
  // Handles are taken for all children before the first destroy, while every raw pointer in the
  // copy is still valid; in the loop below a dead child then reads as null.
  for (Transform* child : children) targets.emplace_back(child->gameObject());
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    // Callbacks of an earlier child may already have destroyed this one.
    GameObject* child = it->Get();
    if (child == nullptr) continue;
    child->SetActive(false);
    Destroy(*child, immediate);
  }
  if (self) self->gameObject().SendMessageUpwards("OnChildrenDestroyed");
}

GameObject& UtilityExtensions::Instantiate(const GameObject& obj, Transform* parent, int layer) {
  GameObject& copy = engine::Instantiate(obj);
  SetParent(copy, parent, layer);
  return copy;
}

GameObject& UtilityExtensions::Instantiate(const GameObject& obj, Transform* parent, int layer,
                                           Vector3 localPosition) {
  GameObject& copy = engine::Instantiate(obj);
  SetParent(copy, parent, layer, localPosition);
  return copy;
}

GameObject& UtilityExtensions::Instantiate(const GameObject& obj, GameObject*& go,
                                           Transform* parent, int layer) {
  // `go` is written only once the copy is parented and reset, so code that runs during those steps
  // still sees its old value. The component templates in the header assign it before parenting.
  go = &Instantiate(obj, parent, layer);
  return *go;
}

GameObject& UtilityExtensions::Instantiate(const GameObject& obj, GameObject*& go,
                                           Transform* parent, int layer, Vector3 localPosition) {
  go = &Instantiate(obj, parent, layer, localPosition);
  return *go;
}

GameObject& UtilityExtensions::InstantiateSmart(const GameObject& obj,
                                                const engine::Component& parent) {
  return Instantiate(obj, &parent.transform(), parent.gameObject().layer());
}

GameObject& UtilityExtensions::InstantiateSmart(const GameObject& obj,
                                                const engine::Component& parent,
                                                Vector3 localPosition) {
  return Instantiate(obj, &parent.transform(), parent.gameObject().layer(), localPosition);
}

void UtilityExtensions::SetParent(GameObject& go, Transform* parent, int layer) {
  SetParent(go.transform(), parent, layer);
}

void UtilityExtensions::SetParent(const engine::Component& component, Transform* parent,
                                  int layer) {
  SetParent(component.transform(), parent, layer);
}

void UtilityExtensions::SetParent(Transform& t, Transform* parent, int layer) {
  SetParent(t, parent, layer, engine::axis::zero);
}

void UtilityExtensions::SetParent(GameObject& go, Transform* parent, int layer,
                                  Vector3 localPosition) {
  SetParent(go.transform(), parent, layer, localPosition);
}

void UtilityExtensions::SetParent(Transform& t, Transform* parent, int layer,
                                  Vector3 localPosition) {
  // Attaching must come before the reset, because local values are relative to the current parent.
  // With an unrotated, unscaled parent at (5, 0, 0), an object at world (7, 0, 0) gets local (2,
  // 0, 0) here, and a reset to zero then puts it at (5, 0, 0).
  t.SetParent(parent, true);
  t.gameObject().SetLayer(layer);
  ResetTransform(t, localPosition, engine::IdentityRotation(), engine::axis::one);
}

void UtilityExtensions::ResetTransform(Transform& transform) {
  ResetTransform(transform, engine::axis::zero, engine::IdentityRotation(), engine::axis::one);
}

void UtilityExtensions::ResetTransform(Transform& transform, Vector3 localPosition,
                                       engine::Quaternion localRotation, Vector3 localScale) {
  transform.SetLocalPosition(localPosition);
  transform.SetLocalRotation(localRotation);
  transform.SetLocalScale(localScale);
}

void UtilityExtensions::Destroy(engine::Object& obj, bool immediate) {
  if (immediate) {
    engine::Object::DestroyImmediate(obj);
  } else {
    engine::Object::Destroy(obj);
  }
}

void UtilityExtensions::LookAtHorizontal(Transform& t, const Transform& other) {
  LookAtHorizontal(t, other.position());
}

void UtilityExtensions::LookAtHorizontal(Transform& t, Vector3 worldPos) {
  const Vector3 position = t.position();
  // Taking the object's own y keeps the direction level: from (1, 2, 3) towards (4, 9, 3) the
  // target is (4, 2, 3), so the object turns without tilting.
  const Vector3 target(worldPos.x, position.y, worldPos.z);
  if (target == position) return;
  t.LookAt(target, engine::axis::up);
}

void UtilityExtensions::LookAt2D(Transform& t, Vector3 worldPos) {
  const Vector3 position = t.position();
  // A zero z keeps this vector perpendicular to world forward, so both axes can be met exactly.
  const Vector3 up(worldPos.x - position.x, worldPos.y - position.y, 0);
  if (up.x == 0 && up.y == 0) return;
  t.SetRotation(engine::LookRotation(engine::axis::forward, up));
}

bool UtilityExtensions::IsInLayerMask(engine::LayerMask mask, int layer) {
  // Masking the layer keeps the shift count in 0..31, since shifting a 32-bit value by 32 or more
  // is undefined.
  const std::uint32_t bit = mask.value & (1u << (static_cast<std::uint32_t>(layer) & 31u));
  // Bit 31 alone converts to -2147483648, which is why layer 31 fails this test while bits 0 to 30
  // stay positive.
  return static_cast<std::int32_t>(bit) > 0;
}

}  // namespace velmora
