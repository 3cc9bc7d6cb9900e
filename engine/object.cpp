/*
 * Gives each Object a process-unique id and a shared life record, and handles requests to destroy
 * objects, keep them across scenes or refer to them from values. Destroy puts the object in the
 * current runtime's queue, while DestroyImmediate acts before it returns; both refuse transforms
 * and ScriptableObjects. The detail functions convert between object pointers and reference
 * values.
 */
#include "engine/object.h"

#include <atomic>

#include "engine/game_object.h"
#include "engine/internal/runtime_impl.h"
#include "engine/scriptable_object.h"

namespace velmora::engine {
namespace {
// Atomic, so objects made on different threads still get distinct ids. Counting starts at 1, so 0
// is not handed out.
std::atomic<std::int64_t> g_nextInstanceId{1};
}

Object::Object() : Object(std::string()) {}

// The life record is shared so that it can outlast the object; its back pointer tells holders
// whether the object still exists.
Object::Object(std::string name)
    : name_(std::move(name)),
      instanceId_(g_nextInstanceId.fetch_add(1)),
      life_(std::make_shared<detail::Life>()) {
  life_->object = this;
}

Object::~Object() {
  ClearLife();
}

// Repeated calls are harmless, so the destructor can call this even if the record was cleared
// earlier.
void Object::ClearLife() {
  if (life_) life_->object = nullptr;
}

void Object::Destroy(Object& object, float delaySeconds) {
  Runtime* rt = Runtime::Current();
  if (!rt) {
    Debug::LogError("Destroy: no runtime is running");
    return;
  }
  if (dynamic_cast<Transform*>(&object)) {
    Debug::LogError("Destroying the transform component is not allowed; destroy its GameObject");
    return;
  }
  if (dynamic_cast<ScriptableObject*>(&object)) {
    Debug::LogError("Destroy: configuration assets live as long as their content; ignored");
    return;
  }
  Runtime::Impl& impl = rt->impl();
  // Without a delay the object is marked pending right away, although it still goes through the
  // queue. With a delay it stays unmarked while it waits.
  if (delaySeconds <= 0) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
      if (go->isTemplate()) {
        Debug::LogError("Destroy: templates cannot be destroyed; ignored");
        return;
      }
      go->destroyPending_ = true;
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
      c->destroyPending_ = true;
    }
  }
  // The entry stores a due time: at time 12, a delay of 1.5 gives 13.5. It holds a Handle because
  // the object may be gone by then.
  impl.destroyQueue.push_back({Handle<Object>(object), impl.time.time + delaySeconds});
}

void Object::DestroyImmediate(Object& object) {
  Runtime* rt = Runtime::Current();
  if (!rt) {
    Debug::LogError("DestroyImmediate: no runtime is running");
    return;
  }
  if (dynamic_cast<Transform*>(&object)) {
    Debug::LogError("Destroying the transform component is not allowed; destroy its GameObject");
    return;
  }
  if (dynamic_cast<ScriptableObject*>(&object)) {
    Debug::LogError("DestroyImmediate: configuration assets live as long as their content");
    return;
  }
  // Callers must treat their reference as dead once this returns.
  rt->impl().DestroyNow(object);
  rt->impl().FreeGraveyard();
}

void Object::DontDestroyOnLoad(Object& object) {
  GameObject* go = dynamic_cast<GameObject*>(&object);
  // A component stands for its whole GameObject, which is what gets moved.
  if (!go)
    if (auto* c = dynamic_cast<Component*>(&object)) go = &c->gameObject();
  if (!go || go->isTemplate() || !go->scene()) {
    Debug::LogWarning("DontDestroyOnLoad only works for scene objects and their components");
    return;
  }
  // A child is detached first, so it does not stay under a parent that remains in the old scene.
  if (go->transform().parent()) go->transform().SetParent(nullptr, true);
  Runtime::Impl& impl = go->runtime().impl();
  impl.MoveToScene(*go, *impl.survivors);
}

namespace detail {

// None and a null target both succeed as null. Otherwise the target itself is tried first, then,
// if it is a GameObject, its components, where the first match wins.
platform::Result<Object*> ResolveReference(const platform::Value& in, const std::type_info& type,
                                           bool (*isA)(Object*)) {
  if (in.IsNone()) return nullptr;
  const platform::ObjectReference* ref = in.As<platform::ObjectReference>();
  if (!ref)
    return platform::Fail(platform::detail::KindMismatch(platform::ValueKind::Reference, in));
  Object* target = static_cast<Object*>(ref->target);
  if (!target || isA(target)) return target;
  // An object stands for its component of the wanted type.
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    for (Component* c : go->components())
      if (isA(c)) return static_cast<Object*>(c);
  }
  // type.name() may be hard to read, so the registered name replaces it when a runtime exists and
  // knows the type.
  std::string wanted = type.name();
  if (Runtime* rt = Runtime::Current())
    if (const platform::TypeInfo* t = rt->registry().Find(type)) wanted = t->Name();
  std::string error = "'" + target->name() + "' is not a " + wanted;
  if (dynamic_cast<GameObject*>(target)) error += " and has no " + wanted + " component";
  return platform::Fail(std::move(error));
}

// A null object gives a reference with a null target, which ResolveReference reads back as null.
// The const_cast is needed because the reference holds a mutable pointer.
platform::Value MakeReference(const Object* object) {
  return platform::Value(platform::ObjectReference{const_cast<Object*>(object)});
}

}  // namespace detail
}  // namespace velmora::engine
