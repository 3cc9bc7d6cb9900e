/*
 * Runs the engine: owns the scenes, behaviours, systems, routines, invokes and clock, and advances
 * them one Frame at a time. A frame moves the clock, then runs Start, fixed steps, Update,
 * routines, invokes, LateUpdate, rendering, due destroys and a requested scene load, with the
 * systems' hooks in between. Callbacks go through Impl::Call; what they destroy moves to the
 * graveyard, which is not emptied while callbackDepth is above zero. Behaviours live in numbered
 * slots that stay put until the end of a frame, so a callback may add or remove some during a
 * walk.
 */
#include "engine/runtime.h"

#include <algorithm>

#include "engine/instantiate.h"
#include "engine/internal/runtime_impl.h"
#include "engine/quit_signals.h"
#include "engine/register_types.h"
#include "platform/errors/assert.h"

namespace velmora::engine {
namespace {
Runtime* g_current = nullptr;
// Slack for comparing accumulated times. Ten additions of 0.1 give 0.9999999999999999, so without
// it a call due at 1.0 would miss the tenth frame and run one frame late.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Runtime::Impl& CurrentImpl() {
  return Runtime::Get().impl();
}

// ---------------------------------------------------------------------------------------------
// Construction

Runtime::Runtime(RuntimeOptions options) : impl_(std::make_unique<Impl>()) {
  VELMORA_ASSERT(!g_current, "only one Runtime may exist at a time");
  // Set before the remaining setup, so that code called from here on can already use
  // Runtime::Get().
  g_current = this;
  Impl& impl = *impl_;
  impl.self = this;
  impl.options = std::move(options);
  impl.registry =
      impl.options.registry ? impl.options.registry : &platform::TypeRegistry::Default();
  // The types are registered before Content loads the settings below. With an empty contentRoot no
  // settings are loaded.
  RegisterEngineTypes(*impl.registry);
  impl.active = NewScene("Untitled", -1, "");
  impl.survivors = NewScene("DontDestroyOnLoad", -1, "");
  impl.content = std::make_unique<Content>(*impl.registry, impl.options.contentRoot);
  if (!impl.options.contentRoot.empty()) {
    if (platform::Result<void> settings = impl.content->LoadSettings(); !settings)
      SetFatalError(settings.error());
  }
  // Under the real clock the first Frame() therefore measures from the end of construction.
  impl.start = impl.lastFrame = std::chrono::steady_clock::now();
}

// Tears down in dependency order: objects first, while systems and content still exist for their
// OnDisable and OnDestroy, then routines and invokes, the graveyard, the systems, and at last
// content and scenes. g_current is cleared at the very end, so Get() works throughout. After
// Shutdown() the scenes have already been unloaded.
Runtime::~Runtime() {
  Impl& impl = *impl_;
  impl.UnloadScene(*impl.active);
  impl.UnloadScene(*impl.survivors);
  for (auto& r : impl.routines) r->routine = Routine();
  impl.routines.clear();
  impl.invokes.clear();
  impl.FreeGraveyard();
  impl.graveyard.clear();
  // A system's destructor may still reach runtime-owned state (the UI takes its handlers off the
  // touch events): each system leaves the list before it is destroyed, so such a look-up sees only
  // live systems, and none is added any more (runtime_owned.h).
  impl.closing = true;
  while (!impl.systems.empty()) {
    std::unique_ptr<System> first = std::move(impl.systems.front());
    impl.systems.erase(impl.systems.begin());
    first.reset();
  }
  impl.content.reset();
  impl.active.reset();
  impl.survivors.reset();
  g_current = nullptr;
}

Runtime* Runtime::Current() {
  return g_current;
}

Runtime& Runtime::Get() {
  VELMORA_ASSERT(g_current, "no Runtime exists");
  return *g_current;
}

platform::TypeRegistry& Runtime::registry() const {
  return *impl_->registry;
}
Content& Runtime::content() const {
  return *impl_->content;
}
const RuntimeOptions& Runtime::options() const {
  return impl_->options;
}
std::uint64_t Runtime::frameCount() const {
  return impl_->time.frameCount;
}
TimeState& Runtime::time() const {
  return impl_->time;
}

void Runtime::AddSystem(std::unique_ptr<System> system) {
  impl_->systems.push_back(std::move(system));
}

bool Runtime::closing() const {
  return impl_->closing;
}

std::vector<System*> Runtime::systems() const {
  std::vector<System*> out;
  for (auto& s : impl_->systems) out.push_back(s.get());
  return out;
}

Scene& Runtime::activeScene() const {
  return *impl_->active;
}
Scene& Runtime::survivorsScene() const {
  return *impl_->survivors;
}

std::vector<Scene*> Runtime::scenes() const {
  return {impl_->active.get(), impl_->survivors.get()};
}

const std::string& Runtime::fatalError() const {
  return impl_->fatalError;
}

// Keeps the first error: a later one is neither stored nor logged, but still requests the quit.
void Runtime::SetFatalError(std::string line) {
  if (impl_->fatalError.empty()) {
    Debug::LogError(line);
    impl_->fatalError = std::move(line);
  }
  impl_->quitRequested = true;
}

void Runtime::RequestQuit() {
  impl_->quitRequested = true;
}
bool Runtime::quitRequested() const {
  return impl_->quitRequested || QuitSignal() != 0;
}

std::vector<Behaviour*> Runtime::behaviours() const {
  std::vector<Behaviour*> out;
  for (Behaviour* b : impl_->behaviours)
    if (b) out.push_back(b);
  return out;
}

std::vector<GameObject*> Runtime::allObjects() const {
  return detail::AllLoadedObjects();
}

namespace detail {
// Lists the active scene's objects before the surviving ones; empty when no Runtime exists.
std::vector<GameObject*> AllLoadedObjects() {
  std::vector<GameObject*> out;
  Runtime* rt = Runtime::Current();
  if (!rt) return out;
  for (Scene* s : rt->scenes())
    for (GameObject* go : s->objects()) out.push_back(go);
  return out;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Lifecycle of components

void Runtime::Impl::RegisterBehaviour(Behaviour& b) {
  if (b.slot_ != static_cast<std::size_t>(-1)) return;
  b.slot_ = behaviours.size();
  behaviours.push_back(&b);
  for (MessageList& list : messageLists) list.slots.push_back(b.slot_);
  pendingStart.emplace_back(&b);
}

// Leaves a null hole instead of erasing. The message lists store slot numbers, and a walk may be
// under way: with slots 0, 1 and 2, removing 1 must leave 2 pointing at the same behaviour.
// RepackBehaviours closes the holes later.
void Runtime::Impl::UnregisterBehaviour(Behaviour& b) {
  if (b.slot_ == static_cast<std::size_t>(-1)) return;
  if (b.slot_ < behaviours.size() && behaviours[b.slot_] == &b) {
    behaviours[b.slot_] = nullptr;
    ++behaviourHoles;
  }
  b.slot_ = static_cast<std::size_t>(-1);
}

// Brings a component's callbacks in line with its flags, one callback per pass: Awake on first
// activation, then OnEnable or OnDisable. A fresh component on an active object takes three
// passes: Awake, OnEnable, and one that finds nothing left to do. Each flag is set before its
// callback, so a nested refresh from inside it does not send the same callback again.
void Runtime::Impl::RefreshComponent(Component& c) {
  // Callbacks may change the flags again; settle until nothing changes (bounded).
  for (int guard = 0; guard < 8; ++guard) {
    if (c.destroyed_) return;
    GameObject& go = c.gameObject();
    bool active = go.activeInHierarchy();
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (active && !c.awoken_) {
      c.awoken_ = true;
      Call([&] { c.Awake(); });
      continue;
    }
    // A component that is not a Behaviour has no enabled flag and follows its object alone.
    bool want = active && (!b || b->enabled_);
    if (want && !c.enabledNotified_) {
      c.enabledNotified_ = true;
      Call([&] { c.OnEnable(); });
      continue;
    }
    if (!want && c.enabledNotified_) {
      c.enabledNotified_ = false;
      Call([&] { c.OnDisable(); });
      continue;
    }
    // Tests the object's activity and not `want`, so a behaviour that is merely disabled keeps its
    // routines.
    if (b && !active) StopRoutines(*b);
    return;
  }
}

// Refreshes the object's own components before its children. The callbacks may destroy the object
// or rearrange the hierarchy, so the object is held by handle and the child list is copied as
// handles before the descent.
void Runtime::Impl::Refresh(GameObject& root) {
  Handle<GameObject> alive(root);
  for (std::size_t i = 0; i < root.components_.size() && alive; ++i) {
    Component* c = root.components_[i].get();
    RefreshComponent(*c);
  }
  if (!alive) return;
  // Copied after the components ran, so children attached by this object's own Awake or OnEnable
  // are included.
  std::vector<Handle<Transform>> children(root.transform().children().begin(),
                                          root.transform().children().end());
  for (auto& child : children)
    if (Transform* t = child.Get()) Refresh(t->gameObject());
}

// Brings freshly built trees to life in separate passes: clear the template flag on the whole set,
// register all its behaviours, then run the callbacks root by root. Registering first means that
// an Awake already finds the behaviours of the other new objects in the list, and that Start order
// follows the hierarchy, parent before child, rather than the order in which callbacks happen to
// run.
void Runtime::Impl::Wake(const std::vector<GameObject*>& roots) {
  std::vector<Handle<GameObject>> all;
  std::function<void(GameObject&)> collect = [&](GameObject& go) {
    all.emplace_back(&go);
    for (Transform* c : go.transform().children()) collect(c->gameObject());
  };
  for (GameObject* r : roots) collect(*r);
  for (auto& h : all) {
    GameObject* go = h.Get();
    go->isTemplate_ = false;
    go->HierarchyChanged();
  }
  for (auto& h : all)
    if (GameObject* go = h.Get())
      for (auto& c : go->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) RegisterBehaviour(*b);
  for (GameObject* r : roots) {
    Handle<GameObject> h(r);
    if (h) Refresh(*r);
  }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Runtime::Impl::StopRoutines(Behaviour& b) {
  for (auto& s : routines) {
    if (s->ownerRaw != &b || s->stopped) continue;
    s->stopped = true;
    if (!s->running) s->routine = Routine();
  }
}

// Marks entries instead of erasing them, since RunInvokes may be walking the list by index; it
// erases the marked ones at its end. A null `name` cancels every invoke of the behaviour.
void Runtime::Impl::CancelInvokes(Behaviour& b, const std::string* name) {
  for (auto& e : invokes)
    if (e.ownerRaw == &b && (!name || e.name == *name)) e.cancelled = true;
}

// Hands over ownership from the scene's list. Null when the object has no scene or the list no
// longer holds it. `scene_` is left as it was, so the caller updates it.
std::unique_ptr<GameObject> Runtime::Impl::TakeFromScene(GameObject& go) {
  Scene* scene = go.scene_;
  if (!scene) return nullptr;
  auto& v = scene->objects_;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->get() == &go) {
      std::unique_ptr<GameObject> out = std::move(*it);
      v.erase(it);
      return out;
    }
  }
  return nullptr;
}

// Moves a whole tree, since each object is owned by its scene's flat list and not by its parent.
// The tree is collected first, and `scene_` changes only after TakeFromScene, which uses it to
// find the old list.
void Runtime::Impl::MoveToScene(GameObject& root, Scene& target) {
  std::vector<GameObject*> tree;
  std::function<void(GameObject&)> collect = [&](GameObject& go) {
    tree.push_back(&go);
    for (Transform* c : go.transform().children()) collect(c->gameObject());
  };
  collect(root);
  for (GameObject* go : tree) {
    if (go->scene_ == &target) continue;
    std::unique_ptr<GameObject> owned = TakeFromScene(*go);
    if (!owned) continue;
    go->scene_ = &target;
    target.objects_.push_back(std::move(owned));
  }
}

// Sends OnDisable, ends routines and invokes, then sends OnDestroy, the last only to a component
// that was awoken. The component itself goes to the graveyard, not straight to deletion, because
// one of its own methods may be the caller.
void Runtime::Impl::DestroyComponent(Component& c, bool fromObject) {
  if (c.destroyed_) return;
  // A Transform goes only together with its object; the hierarchy code reaches children through
  // it.
  if (dynamic_cast<Transform*>(&c) && !fromObject) return;
  GameObject& go = c.gameObject();
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    Call([&] { c.OnDisable(); });
  }
  if (b) {
    StopRoutines(*b);
    CancelInvokes(*b, nullptr);
  }
  if (c.awoken_) Call([&] { c.OnDestroy(); });
  c.destroyed_ = true;
  c.ClearLife();
  if (b) UnregisterBehaviour(*b);
  if (fromObject) return;
  auto& v = go.components_;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->get() == &c) {
      graveyard.push_back(std::move(*it));
      v.erase(it);
      break;
    }
  }
}

// Destroys an object with all its descendants. Callbacks run first, while the tree is still
// attached and owned by its scene; then the root is unlinked from its parent, and last the objects
// move to the graveyard, taking along the components they own.
void Runtime::Impl::DestroyObjectTree(GameObject& root) {
  if (root.destroyed_) return;
  auto collect = [](GameObject& top) {
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> walk = [&](GameObject& go) {
      tree.push_back(&go);
      for (Transform* c : go.transform().children()) walk(c->gameObject());
    };
    walk(top);
    return tree;
  };
  std::vector<GameObject*> tree = collect(root);
  // Flagged before any callback, so that destroying one of these objects again from OnDisable or
  // OnDestroy returns at once instead of recursing.
  for (GameObject* go : tree) go->destroyed_ = true;
  root.HierarchyChanged();
  // Disable first (the whole subtree), then destroy, as a deactivation followed by removal.
  for (GameObject* go : tree) {
    // Walks by index because a callback may add components, which can reallocate the vector.
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.enabledNotified_) {
        c.enabledNotified_ = false;
        Call([&] { c.OnDisable(); });
      }
      if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        StopRoutines(*b);
        CancelInvokes(*b, nullptr);
      }
    }
  }
  for (GameObject* go : tree)
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.awoken_ && !c.destroyed_) {
        c.destroyed_ = true;  // OnDestroy runs once even if it destroys again
        Call([&] { c.OnDestroy(); });
      }
    }
  // Unlinks the root so that the surviving parent keeps no pointer to it. Descendants stay linked
  // to each other, which the second collect relies on.
  if (Transform* parent = root.transform().parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()),
                   siblings.end());
    root.transform().parent_ = nullptr;
    root.HierarchyChanged();
  }
  // Callbacks may have attached new children: collect again.
  tree = collect(root);
  root.HierarchyChanged();
  for (GameObject* go : tree) {
    go->destroyed_ = true;
    for (auto& c : go->components_) {
      c->destroyed_ = true;
      c->ClearLife();
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        StopRoutines(*b);
        CancelInvokes(*b, nullptr);
        UnregisterBehaviour(*b);
      }
    }
    go->ClearLife();
  }
  for (GameObject* go : tree)
    if (std::unique_ptr<GameObject> owned = TakeFromScene(*go))
      graveyard.push_back(std::move(owned));
}

// The common entry for destroying an object or a component. Templates are left alone, and an
// Object of another kind is ignored.
void Runtime::Impl::DestroyNow(Object& object) {
  if (auto* go = dynamic_cast<GameObject*>(&object)) {
    if (go->isTemplate_) return;
    DestroyObjectTree(*go);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (c->gameObject().isTemplate_) return;
    DestroyComponent(*c, false);
  }
}

// Does nothing inside a callback, because a method of a dead object may still be on the stack. The
// list is moved out before it is cleared, since a destructor may add to the graveyard; the loop
// goes on until nothing more arrives.
void Runtime::Impl::FreeGraveyard() {
  if (callbackDepth > 0) return;
  while (!graveyard.empty()) {
    std::vector<std::unique_ptr<Object>> dead = std::move(graveyard);
    graveyard.clear();
    dead.clear();
  }
}

void Runtime::Impl::UnloadScene(Scene& scene) {
  // Repeated because OnDisable or OnDestroy may create new objects in the scene. Eight rounds
  // bound the case where each round creates more.
  for (int guard = 0; guard < 8 && !scene.objects_.empty(); ++guard) {
    std::vector<Handle<GameObject>> roots;
    for (GameObject* r : scene.GetRootGameObjects()) roots.emplace_back(r);
    for (auto& h : roots)
      if (GameObject* go = h.Get()) DestroyObjectTree(*go);
    // Objects already destroyed but still owned (deferred) are dropped with the scene.
    for (auto& go : scene.objects_) go->ClearLife();
    for (auto& go : scene.objects_) graveyard.push_back(std::move(go));
    scene.objects_.clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Scenes

platform::Result<void> Runtime::Impl::LoadSceneFile(const std::string& path, int buildIndex) {
  // The new scene is built before the old one is touched, so a file that fails to build leaves the
  // active scene running.
  auto building = content->BuildScene(*self, path);
  if (!building) return platform::Fail(building.error());
  std::unique_ptr<Content::SceneObjects> built = std::move(building).value();
  UnloadScene(*active);
  FreeGraveyard();
  std::vector<GameObject*> roots = built->roots;
  std::unique_ptr<Scene> scene = std::move(built->scene);
  scene->buildIndex_ = buildIndex;
  // Within a callback the FreeGraveyard above did nothing, so dead objects still exist. Outside
  // one the graveyard has been emptied and the old scene can go with the assignment below.
  if (callbackDepth > 0) {
    // The old scene object may still be referenced by destroyed objects waiting in the
    // graveyard; keep it alive with them.
    struct Keeper : Object {
      std::unique_ptr<Scene> scene;
    };
    auto keeper = std::make_unique<Keeper>();
    keeper->scene = std::move(active);
    graveyard.push_back(std::move(keeper));
  }
  active = std::move(scene);
  // Woken after the scene became active, so that activeScene() in an Awake returns the new scene.
  Wake(roots);
  return {};
}

platform::Result<void> Runtime::Impl::LoadSceneIndex(int buildIndex) {
  std::string path = content->scenePath(buildIndex);
  if (path.empty())
    return platform::Fail("Scene with build index " + std::to_string(buildIndex) +
                          " couldn't be loaded because it is not in the build list (" +
                          std::to_string(content->sceneCount()) + " scenes)");
  return LoadSceneFile(path, buildIndex);
}

platform::Result<void> Runtime::LoadSceneNow(int buildIndex) {
  platform::Result<void> loaded = impl_->LoadSceneIndex(buildIndex);
  if (!loaded) Debug::LogError(loaded.error());
  return loaded;
}

platform::Result<void> Runtime::LoadSceneFileNow(std::string_view path, int buildIndex) {
  platform::Result<void> loaded = impl_->LoadSceneFile(std::string(path), buildIndex);
  if (!loaded) Debug::LogError(loaded.error());
  return loaded;
}

// Only notes the index; Frame loads it after the due destroys. A second request in the same frame
// replaces the first, and an index outside the build list is logged and leaves an earlier request
// in place.
void Runtime::RequestScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= impl_->content->sceneCount()) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                    " couldn't be loaded because it is not in the build list");
    return;
  }
  impl_->pendingScene = buildIndex;
}

// ---------------------------------------------------------------------------------------------
// Application events

namespace {
// Calls `f` on the behaviours that exist at the start. They are held by handle and tested just
// before their call, so one destroyed or disabled by an earlier callback is skipped, and one added
// meanwhile gets no call.
template <class F>
void ForEveryBehaviour(Runtime::Impl& impl, F&& f) {
  std::vector<Handle<Behaviour>> all;
  for (Behaviour* b : impl.behaviours)
    if (b) all.emplace_back(b);
  for (auto& h : all)
    if (Behaviour* b = h.Get())
      if (b->isActiveAndEnabled()) impl.Call([&] { f(*b); });
  impl.FreeGraveyard();
}
}  // namespace

void Runtime::SendPause(bool paused) {
  ForEveryBehaviour(*impl_, [&](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Runtime::SendFocus(bool focused) {
  ForEveryBehaviour(*impl_, [&](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void Runtime::SendQuit() {
  ForEveryBehaviour(*impl_, [&](Behaviour& b) { b.OnApplicationQuit(); });
}

// Sends pause, then quit, then unloads both scenes, so the behaviours can still react while their
// objects exist. A second call does nothing, and Frame returns at once from here on.
void Runtime::Shutdown() {
  Impl& impl = *impl_;
  if (impl.shutDown) return;
  impl.shutDown = true;
  impl.quitRequested = true;
  SendPause(true);
  SendQuit();
  impl.UnloadScene(*impl.active);
  impl.UnloadScene(*impl.survivors);
  impl.FreeGraveyard();
}

// ---------------------------------------------------------------------------------------------
// The frame

std::size_t Runtime::Impl::MessageIndex(std::uint8_t message) {
  return static_cast<std::size_t>(std::find(kMessages.begin(), kMessages.end(), message) -
                                  kMessages.begin());
}

// Runs one message over its slot list, reading the behaviour through its slot each time, so a hole
// made during the walk is noticed. A behaviour that has not had its Start is passed over but
// remains listed.
template <class F>
void Runtime::Impl::ForEachRunning(std::uint8_t message, F&& f) {
  MessageList& list = messageLists[MessageIndex(message)];
  // Behaviours added by the calls wait for the next walk, as they would in `behaviours`.
  const std::size_t n = list.slots.size();
  std::size_t stale = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours[list.slots[i]];
    if (!b || (b->unusedMessages_ & message)) {
      ++stale;
      continue;
    }
    if (b->started_ && b->isActiveAndEnabled()) Call([&] { f(*b); });
  }
  // Counts holes and behaviours whose unused bit for this message is set. RepackBehaviours decides
  // from it whether rebuilding the list pays.
  list.stale = stale;
  FreeGraveyard();
}

// Between frames: the behaviour list without its holes (slots renumbered), and each message list
// without the entries that no longer run it.
void Runtime::Impl::RepackBehaviours() {
  // Repacks only when the waste exceeds 64 entries and half the list: 65 holes in 129 slots
  // qualify, 65 in 130 do not. This keeps small lists and rare removals from costing a full pass.
  const bool packBehaviours = behaviourHoles > 64 && behaviourHoles * 2 > behaviours.size();
  // Renumbering the slots makes every stored slot number outdated, so packing the behaviours
  // forces a rebuild of all message lists.
  bool packLists = packBehaviours;
  for (const MessageList& list : messageLists)
    packLists = packLists || (list.stale > 64 && list.stale * 2 > list.slots.size());
  if (!packLists) return;
  if (packBehaviours) {
    std::vector<Behaviour*> packed;
    packed.reserve(behaviours.size() - behaviourHoles);
    for (Behaviour* b : behaviours)
      if (b) {
        b->slot_ = packed.size();
        packed.push_back(b);
      }
    behaviours = std::move(packed);
    behaviourHoles = 0;
  }
  for (std::size_t k = 0; k < kMessages.size(); ++k) {
    const std::uint8_t message = kMessages[k];
    MessageList& list = messageLists[k];
    list.slots.clear();
    for (std::size_t slot = 0; slot < behaviours.size(); ++slot)
      if (behaviours[slot] && !(behaviours[slot]->unusedMessages_ & message))
        list.slots.push_back(slot);
    list.stale = 0;
  }
}

// Gives each pending behaviour its Start once, as soon as it is active and enabled. The queue is
// moved out first, because a Start may create behaviours that append to it. If A is still inactive
// and B's Start creates C, the next queue is A, C.
void Runtime::Impl::RunStart() {
  std::vector<Handle<Behaviour>> pending = std::move(pendingStart);
  pendingStart.clear();
  std::vector<Handle<Behaviour>> waiting;
  for (auto& h : pending) {
    Behaviour* b = h.Get();
    if (!b || b->started_) continue;
    if (b->isActiveAndEnabled()) {
      // Set before the call, so a second queue entry for the same behaviour is dropped by the test
      // above.
      b->started_ = true;
      Call([&] { b->Start(); });
    } else {
      waiting.push_back(h);
    }
  }
  // Behaviours created during Start wait for the next frame, after those still waiting.
  waiting.insert(waiting.end(), pendingStart.begin(), pendingStart.end());
  pendingStart = std::move(waiting);
  FreeGraveyard();
}

// Takes as many whole steps as the accumulated game time holds and keeps the rest. With a step of
// 0.02 and 0.05 accumulated it runs twice and carries 0.01 into the next frame. A step of zero or
// less runs nothing instead of looping forever.
void Runtime::Impl::RunFixedSteps() {
  TimeState& t = time;
  while (t.fixedDeltaTime > 0 && t.fixedAccumulator + kTimeEpsilon >= t.fixedDeltaTime) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    // The epsilon may admit a step slightly early, which would leave a tiny negative rest.
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedTimeStep = true;
    const auto begin = detail::SteadyNow();
    // Behaviours come before the systems, so that what a FixedUpdate sets is seen by the systems'
    // FixedStep of the same step.
    ForEachRunning(Behaviour::kUnusedFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); });
    auto mark = detail::SteadyNow();
    timing.scripts += detail::Seconds(begin, mark);
    for (std::size_t i = 0; i < systems.size(); ++i) {
      System* s = systems[i].get();
      Call([&] { s->FixedStep(*self, t.fixedDeltaTime); });
      mark = Charge(s->group(), mark);
    }
    t.inFixedTimeStep = false;
    FreeGraveyard();
  }
}

void Runtime::Impl::RunRoutines() {
  // A routine started by another one during this walk lies beyond `n` and gets its first Step here
  // in the next frame.
  std::size_t n = routines.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A shared copy keeps the state alive and in place even if the step starts routines and the
    // vector reallocates.
    std::shared_ptr<RoutineHandle::State> s = routines[i];
    if (s->stopped) continue;
    if (!s->owner) {
      s->stopped = true;
      s->routine = Routine();
      continue;
    }
    std::exception_ptr error;
    bool done = false;
    // Tells StopRoutines to leave the coroutine alone while it executes; a stop from inside is
    // completed below.
    s->running = true;
    Call([&] { done = s->routine.Step(error); });
    s->running = false;
    if (error) Debug::LogException(error);
    if (done || s->stopped) {
      s->stopped = true;
      s->routine = Routine();
    }
  }
  routines.erase(
      std::remove_if(routines.begin(), routines.end(), [](const auto& s) { return s->stopped; }),
      routines.end());
  FreeGraveyard();
}

// Runs the invokes that are due, by method name or by stored function. Calls may add invokes, so
// the walk is by index up to the starting size, and finished entries are erased only afterwards.
void Runtime::Impl::RunInvokes() {
  std::size_t n = invokes.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (invokes[i].cancelled) continue;
    Behaviour* b = invokes[i].owner.Get();
    if (!b) {
      invokes[i].cancelled = true;
      continue;
    }
    if (time.time + kTimeEpsilon < invokes[i].due) continue;
    // Copied out of the entry: the call may add an invoke and reallocate the vector while they are
    // in use.
    std::string name = invokes[i].name;
    std::function<void()> call = invokes[i].call;
    // The next time counts from the due time, not from now, so the rhythm does not drift. An entry
    // runs at most once per frame: due at 1.0 with a repeat of 0.1 and the clock at 1.25, it runs
    // once and becomes due at 1.1, then catches up in the following frames. The entry is updated
    // before the call, so a cancel from inside it holds.
    if (invokes[i].repeat > 0)
      invokes[i].due += invokes[i].repeat;
    else
      invokes[i].cancelled = true;
    if (call) {
      Call(call);
      continue;
    }
    platform::Instance inst = registry->InstanceOf(*b);
    const platform::MethodInfo* m = inst ? inst.type->FindMethod(name, false) : nullptr;
    if (!m) {
      Debug::LogError("Trying to Invoke method: " +
                      (inst ? inst.type->Name() : std::string("<unregistered type>")) + "." + name +
                      " couldn't be called.");
      continue;
    }
    std::string error;
    bool ok = true;
    Call([&] { ok = m->Invoke(inst.pointer, &error); });
    if (!ok) Debug::LogError("Invoke " + name + ": " + error);
  }
  invokes.erase(std::remove_if(invokes.begin(), invokes.end(),
                               [](const InvokeEntry& e) { return e.cancelled; }),
                invokes.end());
  FreeGraveyard();
}

// Destroys the queued objects that are due, or the whole queue with `all`. It searches from the
// start after each one, because the callbacks may change the queue; something they queue that is
// already due goes in the same pass.
void Runtime::Impl::RunDestroys(bool all) {
  for (;;) {
    auto it = std::find_if(destroyQueue.begin(), destroyQueue.end(), [&](const PendingDestroy& d) {
      return all || d.due <= time.time + kTimeEpsilon;
    });
    if (it == destroyQueue.end()) break;
    Handle<Object> target = it->target;
    destroyQueue.erase(it);
    if (Object* o = target.Get()) DestroyNow(*o);
  }
  FreeGraveyard();
}

const FrameTimes& Runtime::frameTimes() const {
  return impl_->frameTimes;
}

// Adds the time since `since` to the group and returns the new mark, so chained calls charge each
// system for its own span. Other is not added to a group but still moves the mark, which keeps its
// time off the next system.
std::chrono::steady_clock::time_point Runtime::Impl::Charge(SystemGroup group,
                                                            std::chrono::steady_clock::time_point since) {
  const auto now = detail::SteadyNow();
  const double spent = detail::Seconds(since, now);
  switch (group) {
    case SystemGroup::Physics: timing.physics += spent; break;
    case SystemGroup::Rendering: timing.rendering += spent; break;
    case SystemGroup::Ui: timing.ui += spent; break;
    case SystemGroup::Other: break;
  }
  return now;
}

// Chooses the frame's length by clock: the real time since the last call, or the fixed
// frameSeconds from the options.
void Runtime::Frame() {
  Impl& impl = *impl_;
  if (impl.options.clock == ClockMode::Real) {
    auto now = std::chrono::steady_clock::now();
    double real = std::chrono::duration<double>(now - impl.lastFrame).count();
    impl.lastFrame = now;
    Frame(real);
  } else {
    Frame(impl.options.frameSeconds);
  }
}

void Runtime::Frame(double realSeconds) {
  Impl& impl = *impl_;
  if (impl.shutDown) return;
  if (realSeconds < 0) realSeconds = 0;
  TimeState& t = impl.time;
  // Counted before anything runs, so the first frame is number 1 and BeginFrame already sees the
  // new number.
  ++t.frameCount;
  t.unscaledDeltaTime = static_cast<float>(realSeconds);
  t.frameRealSeconds = realSeconds;
  t.unscaledTime += realSeconds;
  // Outside the real clock this is the sum of the given deltas, so real-time waits end in the same
  // frame on each run with equal deltas.
  if (impl.options.clock == ClockMode::Real)
    t.realtimeSinceStartup =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - impl.start).count();
  else
    t.realtimeSinceStartup += realSeconds;
  // Only game time is scaled and capped. A frame of 0.5 seconds at scale 1 with a maximum of 0.25
  // moves `time` by 0.25 and `unscaledTime` by 0.5. The cap also limits how many fixed steps one
  // slow frame can cause.
  double scaled = std::min(realSeconds * static_cast<double>(t.timeScale),
                           static_cast<double>(t.maximumDeltaTime));
  t.deltaTime = static_cast<float>(scaled);
  t.time += scaled;
  t.fixedAccumulator += scaled;

  auto forSystems = [&](auto&& f) {
    // By index, as a hook may add a system and reallocate the list; the added one is then reached
    // in the same walk.
    for (std::size_t i = 0; i < impl.systems.size(); ++i) {
      System* s = impl.systems[i].get();
      impl.Call([&] { f(*s); });
    }
    impl.FreeGraveyard();
  };

  using detail::Seconds;
  using detail::SteadyNow;
  impl.timing = FrameTimes{};
  const auto frameBegin = SteadyNow();
  forSystems([&](System& s) { s.BeginFrame(*this); });
  auto mark = SteadyNow();
  impl.RunStart();
  auto now = SteadyNow();
  impl.timing.scripts += Seconds(mark, now);
  impl.RunFixedSteps();
  mark = SteadyNow();
  impl.ForEachRunning(Behaviour::kUnusedUpdate, [](Behaviour& b) { b.Update(); });
  impl.RunRoutines();
  impl.RunInvokes();
  now = SteadyNow();
  impl.timing.scripts += Seconds(mark, now);
  forSystems([&](System& s) { s.AfterUpdate(*this); });
  mark = SteadyNow();
  impl.ForEachRunning(Behaviour::kUnusedLateUpdate, [](Behaviour& b) { b.LateUpdate(); });
  now = SteadyNow();
  impl.timing.scripts += Seconds(mark, now);
  for (std::size_t i = 0; i < impl.systems.size(); ++i) {
    System* s = impl.systems[i].get();
    impl.Call([&] { s->Render(*this); });
    now = impl.Charge(s->group(), now);
  }
  impl.FreeGraveyard();
  // After rendering, so an object queued for destruction during Update is still there for this
  // frame's Render.
  impl.RunDestroys(false);
  if (impl.pendingScene >= 0) {
    int index = impl.pendingScene;
    // Cleared before the load, because an Awake in the new scene may request another one; that
    // request waits for the next frame's end.
    impl.pendingScene = -1;
    if (platform::Result<void> loaded = impl.LoadSceneIndex(index); !loaded)
      SetFatalError(loaded.error());
  }
  // Runs after the destroys and the scene load, so the systems see the state the next frame will
  // start from.
  forSystems([&](System& s) { s.EndFrame(*this); });
  impl.timing.total = Seconds(frameBegin, SteadyNow());
  impl.frameTimes = impl.timing;

  // No walk is under way here, so the slots can be renumbered.
  impl.RepackBehaviours();
}

// ---------------------------------------------------------------------------------------------
// Clock values for routines

namespace detail {
// The three clocks read 0 when no Runtime exists, where Runtime::Get() would assert.
std::uint64_t CurrentFrame() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->time().frameCount : 0;
}
double CurrentGameTime() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->time().time : 0;
}
double CurrentRealTime() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->time().realtimeSinceStartup : 0;
}
}  // namespace detail

}  // namespace velmora::engine
