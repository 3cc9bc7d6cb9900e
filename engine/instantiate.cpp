/*
 * Copies an object with its children and components in separate passes. CopyTree first builds the
 * new hierarchy and records which copy stands for which original; CopyDormant then copies the
 * registered fields and redirects references by that record. Copy places the result in its scene,
 * under a parent if one is given, and wakes it last. The public Instantiate overloads differ only
 * in the pose and parent they hand to Copy.
 */
#include "engine/instantiate.h"

#include <typeinfo>
#include <unordered_map>

#include "engine/behaviour.h"
#include "engine/internal/runtime_impl.h"

namespace velmora::engine {
namespace {

using ObjectMap = std::unordered_map<const Object*, Object*>;

// Pairs a component with its copy for the field pass; it owns neither.
struct CopiedComponent {
  const Component* original;
  Component* copy;
};

void Remap(platform::Value& v, const ObjectMap& map) {
  if (auto* ref = v.As<platform::ObjectReference>()) {
    // A target outside the copied tree has no entry and stays as it is.
    auto it = map.find(static_cast<const Object*>(ref->target));
    if (it != map.end()) ref->target = it->second;
  } else if (auto* list = v.As<platform::ValueList>()) {
    for (platform::Value& item : *list) Remap(item, map);
  } else if (auto* record = v.As<platform::ValueRecord>()) {
    for (platform::NamedValue& f : record->fields) Remap(f.value, map);
  }
}

GameObject& CopyTree(const GameObject& original, Runtime& rt, Scene& scene, ObjectMap& map,
                     std::vector<CopiedComponent>& copied) {
  GameObject& copy = NewGameObject(rt, scene, original.name(), true);
  copy.SetTag(original.tag());
  copy.SetLayer(original.layer());
  copy.SetActive(original.activeSelf());
  const Transform& ot = original.transform();
  Transform& ct = copy.transform();
  ct.SetLocalPosition(ot.localPosition());
  ct.SetLocalRotation(ot.localRotation());
  ct.SetLocalScale(ot.localScale());
  map[&original] = &copy;
  map[&ot] = &ct;
  platform::TypeRegistry& registry = rt.registry();
  for (Component* c : original.components()) {
    // The new object already has its own transform, and the local values were set above.
    if (c == &ot) continue;
    platform::Instance inst = registry.InstanceOf(*c);
    std::unique_ptr<Component> nc = inst ? inst.type->CreateAs<Component>() : nullptr;
    if (!nc) {
      Debug::LogError("Instantiate: component " +
                      std::string(inst ? inst.type->Name() : "of an unregistered type") + " on '" +
                      original.name() + "' cannot be copied (not a registered, creatable type)");
      // No map entry is made, so references to this component keep pointing at the original.
      continue;
    }
    // Taken before the move, which leaves nc empty.
    Component* raw = nc.get();
    Runtime::Impl::AttachComponent(copy, std::move(nc));
    if (auto* ob = dynamic_cast<const Behaviour*>(c))
      static_cast<Behaviour*>(raw)->SetEnabled(ob->enabled());
    map[c] = raw;
    copied.push_back({c, raw});
  }
  for (Transform* child : ot.children()) {
    GameObject& cc = CopyTree(child->gameObject(), rt, scene, map, copied);
    cc.transform().SetParent(&ct, false);
  }
  return copy;
}

}  // namespace

namespace detail {
// Fields wait until the whole tree exists: a parent's field may refer to a child that is created
// after it, which the map would not yet hold in a single pass. A field that cannot be set is
// logged and the others are still copied.
GameObject& CopyDormant(const GameObject& original, Runtime& rt, Scene& scene) {
  ObjectMap map;
  std::vector<CopiedComponent> copied;
  GameObject& copy = CopyTree(original, rt, scene, map, copied);
  platform::TypeRegistry& registry = rt.registry();
  for (const CopiedComponent& cc : copied) {
    platform::Instance from = registry.InstanceOf(const_cast<Component&>(*cc.original));
    platform::Instance to = registry.InstanceOf(*cc.copy);
    for (const platform::FieldInfo& f : from.type->Fields()) {
      platform::Value v = f.Get(from.pointer);
      Remap(v, map);
      std::string error;
      if (!f.Set(to.pointer, v, &error))
        Debug::LogError("Instantiate: field '" + f.name + "' of " + from.type->Name() + " on '" +
                        original.name() + "': " + error);
    }
  }
  return copy;
}
}  // namespace detail

namespace {
GameObject& Copy(const GameObject& original, Transform* parent, bool keepWorldPose,
                 const Vector3* position, const Quaternion* rotation) {
  Runtime& rt = Runtime::Get();
  Runtime::Impl& impl = rt.impl();
  Scene& scene =
      parent && parent->gameObject().scene() ? *parent->gameObject().scene() : rt.activeScene();
  Vector3 worldPos = original.transform().position();
  Quaternion worldRot = original.transform().rotation();
  GameObject& copy = detail::CopyDormant(original, rt, scene);
  copy.SetName(original.name() + " (Clone)");

  Transform& t = copy.transform();
  // The copy's root has no parent yet, so its local pose is its world pose. When the world pose is
  // kept under a parent, AttachCopy converts these values.
  if (keepWorldPose || !parent) {
    t.SetLocalPosition(worldPos);
    t.SetLocalRotation(worldRot);
  }
  if (parent) impl.AttachCopy(t, *parent, keepWorldPose);
  // Set after attaching, because these are world values and the local ones depend on the parent.
  if (position) t.SetPosition(*position);
  if (rotation) t.SetRotation(*rotation);
  // Last, so that Awake finds the copied fields and the final pose in place.
  impl.Wake({&copy});
  return copy;
}

}  // namespace

// Expects a child without a parent, whose local values are therefore world values. They are
// converted before the link is made: under an unrotated parent at x = 10 with scale 2, a child at
// x = 14 with scale 1 gets local x = 2 and scale 0.5.
void Runtime::Impl::AttachCopy(Transform& child, Transform& parent, bool keepWorldPose) {
  if (keepWorldPose) {
    Vector3 p = child.localPosition_;
    Quaternion q = child.localRotation_;
    child.localPosition_ = parent.InverseTransformPoint(p);
    child.localRotation_ = glm::normalize(glm::inverse(parent.rotation()) * q);
    Vector3 ps = parent.lossyScale();
    // A parent scale of 0 cannot be divided out, so that axis becomes 0 instead of infinite or
    // NaN.
    auto d = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    child.localScale_ = Vector3(d(child.localScale_.x, ps.x), d(child.localScale_.y, ps.y),
                                d(child.localScale_.z, ps.z));
  }
  child.parent_ = &parent;
  parent.children_.push_back(&child);
  child.Touch();
  child.gameObject().HierarchyChanged();
}

GameObject& Instantiate(const GameObject& original) {
  return Copy(original, nullptr, true, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, Transform* parent,
                        bool instantiateInWorldSpace) {
  return Copy(original, parent, instantiateInWorldSpace, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  // The given pose replaces position and rotation, so only the original's local scale carries
  // over.
  return Copy(original, parent, false, &position, &rotation);
}

namespace detail {
// Matches by exact type and by place among components of that type. For the second of two
// colliders of one type rank is 1, so the first in the copy is passed over and the second
// returned. Gives null when the copy has no such component.
Component* CorrespondingComponent(const Component& original, GameObject& copy) {
  const std::type_info& type = typeid(original);
  int rank = 0;
  for (Component* c : original.gameObject().components()) {
    if (c == &original) break;
    if (typeid(*c) == type) ++rank;
  }
  // rank counts down only on a type match, since && stops before it for other components.
  for (Component* c : copy.components())
    if (typeid(*c) == type && rank-- == 0) return c;
  return nullptr;
}
}  // namespace detail

}  // namespace velmora::engine
