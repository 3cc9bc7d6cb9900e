/*
 * Builds scene objects, keeps their component lists and answers questions about activity,
 * components and messages. NewGameObject makes an object and hands its ownership to the scene;
 * Attach then puts later components in the list and presents them to the runtime. Each object
 * caches its activity against a counter held by the runtime, so a change to the flags or parents
 * that decide it has to be followed by HierarchyChanged before the next query. Searches and
 * messages read the same component list and pass over entries marked destroyed.
 */
#include "engine/game_object.h"


#include "engine/behaviour.h"
#include "engine/instantiate.h"
#include "engine/internal/runtime_impl.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

GameObject::GameObject(Runtime& runtime, std::string name)
    : Object(std::move(name)), runtime_(&runtime) {
  // The Transform goes straight into the list, not through Attach, so it takes index 0 and is not
  // announced to the runtime from here. transform_ does not own it; the pointer survives growth of
  // the vector because the vector moves only the unique_ptr.
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go in reverse order so that the Transform, which others may read, goes last.
  while (!components_.empty()) components_.pop_back();
}

GameObject& NewGameObject(Runtime& runtime, Scene& scene, std::string name, bool dormant) {
  // The constructor is private, so make_unique could not call it; this friend function can.
  auto go = std::unique_ptr<GameObject>(new GameObject(runtime, std::move(name)));
  go->scene_ = &scene;
  // Set before any component is attached, since Attach reads it to decide whether the runtime
  // hears of the component.
  go->isTemplate_ = dormant;
  GameObject& ref = *go;
  scene.objects_.push_back(std::move(go));
  return ref;
}

GameObject& GameObject::Create(std::string name) {
  Runtime& rt = Runtime::Get();
  GameObject& go = NewGameObject(rt, rt.activeScene(), std::move(name), false);
  return go;
}

void GameObject::SetLayer(int layer) {
  VELMORA_ASSERT(layer >= 0 && layer < 32, "SetLayer: layers are 0..31");
  // Tested again after the assert, so a bad value leaves layer_ unchanged if execution gets past
  // it.
  if (layer < 0 || layer > 31) return;
  layer_ = layer;
}

// The walk starts at the object's own Transform, so its own flag is the first one tested, and it
// ends at the first inactive ancestor. If the cache holds epoch 7 and a parent is switched off,
// the epoch becomes 8, the two differ and the answer is computed again.
bool GameObject::activeInHierarchy() const {
  std::uint64_t epoch = runtime_->impl().hierarchyEpoch;
  if (activeEpoch_ == epoch) return activeCached_;
  bool active = !isTemplate_ && !destroyed_;
  for (const Transform* t = transform_; active && t; t = t->parent())
    active = t->gameObject().activeSelf_;
  activeEpoch_ = epoch;
  activeCached_ = active;
  return active;
}

void GameObject::HierarchyChanged() {
  // One increment makes the cached answers of the whole runtime stale, descendants included,
  // without visiting them.
  ++runtime_->impl().hierarchyEpoch;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  HierarchyChanged();
  // Runs after the epoch has moved, so code reached from Refresh gets the new activity and not the
  // cached one. Templates and destroyed objects only record the flag.
  if (!isTemplate_ && !destroyed_) runtime_->impl().Refresh(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  // Taken before the move below, which leaves the parameter empty.
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  // The component is still owned and listed here, but the runtime is not told about it.
  if (isTemplate_ || destroyed_) return;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) runtime_->impl().RegisterBehaviour(*b);
  runtime_->impl().RefreshComponent(c);
}

Component* GameObject::AddComponent(const platform::TypeInfo& type) {
  const platform::TypeInfo* base = type.Registry().Find<Component>();
  // base is null when Component itself is not registered. Transform is refused because the
  // constructor has already added the object's one.
  if (!base || !type.IsA(*base) || !type.CanCreate() || type.CppType() == &typeid(Transform)) {
    Debug::LogError("AddComponent: '" + type.Name() + "' is not a component that can be added");
    return nullptr;
  }
  std::unique_ptr<Component> c = type.CreateAs<Component>();
  if (!c) return nullptr;
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (const auto& c : components_)
    if (!c->destroyed_) out.push_back(c.get());
  return out;
}

// Results leave through take; the return value only means stop. It is true when firstOnly is set
// and a match was found, so a full collection returns false even after many matches.
bool GameObject::CollectInChildren(bool includeInactive, bool firstOnly,
                                   const std::function<bool(Component*)>& take,
                                   bool isStart) const {
  // An inactive child ends the search of its whole subtree, not just of its own components.
  if (!isStart && !includeInactive && !activeInHierarchy()) return false;
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (take(c.get()) && firstOnly) return true;
  }
  for (Transform* child : transform_->children())
    if (child->gameObject().CollectInChildren(includeInactive, firstOnly, take, false)) return true;
  return false;
}

namespace {
int CallOn(GameObject& go, std::string_view method) {
  int called = 0;
  platform::TypeRegistry& registry = go.runtime().registry();
  // components() returns a separate list, so a called method may add components without disturbing
  // this loop; the new ones are not called in this pass.
  for (Component* c : go.components()) {
    Handle<Component> alive(c);
    platform::Instance inst = registry.InstanceOf(*c);
    if (!inst) continue;
    const platform::MethodInfo* m = inst.type->FindMethod(method, false);
    if (!m) continue;
    std::string error;
    bool ok = true;
    go.runtime().impl().Call([&] { ok = m->Invoke(inst.pointer, &error); });
    if (!ok) Debug::LogError("SendMessage " + std::string(method) + ": " + error);
    // Counts a call that failed as well, after its error is logged.
    ++called;
    if (!alive) break;  // the receiver destroyed its own object
  }
  return called;
}
}  // namespace

int GameObject::SendMessage(std::string_view method) {
  return CallOn(*this, method);
}

int GameObject::SendMessageUpwards(std::string_view method) {
  int called = 0;
  Handle<GameObject> current(this);
  while (GameObject* go = current.Get()) {
    Transform* parent = go->transform().parent();
    // The parent is fetched before the call because the receiver may destroy this object. If the
    // parent is destroyed too, its handle yields null and the walk ends.
    Handle<GameObject> next(parent ? &parent->gameObject() : nullptr);
    called += CallOn(*go, method);
    current = next;
  }
  return called;
}

GameObject* GameObject::Find(std::string_view name) {
  // A linear scan: with duplicate names, the first active match in AllLoadedObjects order wins.
  for (GameObject* go : detail::AllLoadedObjects())
    if (go->activeInHierarchy() && go->name() == name) return go;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* go : detail::AllLoadedObjects())
    if (go->activeInHierarchy() && go->tag_ == tag) return go;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* go : detail::AllLoadedObjects())
    if (go->activeInHierarchy() && go->tag_ == tag) out.push_back(go);
  return out;
}

}  // namespace velmora::engine
