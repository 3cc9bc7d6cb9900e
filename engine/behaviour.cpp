/*
 * Puts routines and delayed calls into lists held by the runtime and passes physics messages on to
 * one object's behaviours. A behaviour keeps no list of its own: an entry carries a handle plus
 * the raw owner pointer, and queries here match on that pointer. Delayed calls on a template are
 * dropped. Gameplay code runs through the runtime's Call, so it may stop routines or destroy
 * objects while the methods here are still on the stack.
 */
#include "engine/behaviour.h"

#include "engine/game_object.h"
#include "engine/internal/runtime_impl.h"

namespace velmora::engine {

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The pointer test comes first because gameObject() dereferences it. Without an object, or on a
  // template, just the flag changes and no callback follows.
  if (gameObject_ && !gameObject().isTemplate() && !destroyed_)
    gameObject().runtime().impl().RefreshComponent(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!routine.valid()) return {};
  if (destroyed_ || !gameObject().activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" +
                    gameObject().name() + "' is inactive");
    return {};
  }
  Runtime::Impl& impl = gameObject().runtime().impl();
  auto state = std::make_shared<RoutineHandle::State>();
  state->owner = Handle<Behaviour>(this);
  state->ownerRaw = this;
  state->routine = std::move(routine);
  // The local shared pointer keeps the state alive through the first step, even if the routine's
  // own code makes the list drop it.
  impl.routines.push_back(state);
  // Runs at once up to the first wait.
  std::exception_ptr error;
  bool done = false;
  // While this is set, StopRoutine marks the state but leaves the coroutine alone, since
  // destroying it in the middle of its own step would free the running frame.
  state->running = true;
  impl.Call([&] { done = state->routine.Step(error); });
  state->running = false;
  if (error) Debug::LogException(error);
  // Covers both a routine that finished in its first step and one stopped from inside it, whose
  // release was put off until now.
  if (done || state->stopped) {
    state->stopped = true;
    state->routine = Routine();
  }
  return RoutineHandle(state);
}

void Behaviour::StopRoutine(const RoutineHandle& routine) {
  std::shared_ptr<RoutineHandle::State> s = routine.state_.lock();
  // A handle that belongs to another behaviour is ignored, as is one whose routine has ended.
  if (!s || s->ownerRaw != this || s->stopped) return;
  s->stopped = true;
  if (!s->running) s->routine = Routine();
}

void Behaviour::StopAllRoutines() {
  if (gameObject().isTemplate()) return;
  gameObject().runtime().impl().StopRoutines(*this);
}

bool RoutineHandle::running() const {
  std::shared_ptr<State> s = state_.lock();
  return s && !s->stopped && s->owner;
}

void Behaviour::Invoke(std::string_view method, float seconds) {
  // A repeat of 0 marks a single call.
  InvokeRepeating(method, seconds, 0);
}

void Behaviour::Invoke(std::function<void()> call, float seconds, std::string name) {
  if (gameObject().isTemplate() || destroyed_ || !call) return;
  Runtime::Impl& impl = gameObject().runtime().impl();
  // The due time is absolute game time: at time 10, a delay of 2.5 gives 12.5.
  impl.invokes.push_back(Runtime::Impl::InvokeEntry{Handle<Behaviour>(this), this, std::move(name),
                                                    std::move(call), impl.time.time + seconds, 0});
}

void Behaviour::InvokeRepeating(std::string_view method, float seconds, float repeatSeconds) {
  if (gameObject().isTemplate() || destroyed_) return;
  Runtime::Impl& impl = gameObject().runtime().impl();
  // The callable stays empty, so the entry is known by its method name alone. A negative repeat
  // becomes 0, a single call.
  impl.invokes.push_back(Runtime::Impl::InvokeEntry{Handle<Behaviour>(this),
                                                    this,
                                                    std::string(method),
                                                    {},
                                                    impl.time.time + seconds,
                                                    repeatSeconds > 0 ? repeatSeconds : 0});
}

void Behaviour::CancelInvoke() {
  if (gameObject().isTemplate()) return;
  gameObject().runtime().impl().CancelInvokes(*this, nullptr);
}

void Behaviour::CancelInvoke(std::string_view method) {
  if (gameObject().isTemplate()) return;
  std::string name(method);
  gameObject().runtime().impl().CancelInvokes(*this, &name);
}

bool Behaviour::IsInvoking() const {
  if (gameObject().isTemplate()) return false;
  // Cancelled entries can still be in the list, so the flag must be tested too.
  for (const auto& e : gameObject().runtime().impl().invokes)
    if (e.ownerRaw == this && !e.cancelled) return true;
  return false;
}

bool Behaviour::IsInvoking(std::string_view method) const {
  if (gameObject().isTemplate()) return false;
  for (const auto& e : gameObject().runtime().impl().invokes)
    if (e.ownerRaw == this && !e.cancelled && e.name == method) return true;
  return false;
}

namespace {
template <class F>
void Dispatch(GameObject& receiver, F&& f) {
  if (!receiver.activeInHierarchy()) return;
  Runtime::Impl& impl = receiver.runtime().impl();
  // Handles are collected before the first call because a callback may add or destroy components.
  // Each one is resolved and tested again right before its turn, so a behaviour that an earlier
  // callback destroyed or disabled is skipped.
  std::vector<Handle<Behaviour>> targets;
  for (Behaviour* b : receiver.GetComponents<Behaviour>()) targets.emplace_back(b);
  for (auto& h : targets)
    if (Behaviour* b = h.Get())
      if (b->isActiveAndEnabled()) impl.Call([&] { f(*b); });
  impl.FreeGraveyard();
}
}  // namespace

void SendTriggerEnter(GameObject& receiver, Collider& other) {
  Dispatch(receiver, [&](Behaviour& b) { b.OnTriggerEnter(other); });
}
void SendTriggerExit(GameObject& receiver, Collider& other) {
  Dispatch(receiver, [&](Behaviour& b) { b.OnTriggerExit(other); });
}
void SendCollisionEnter(GameObject& receiver, const Collision& collision) {
  Dispatch(receiver, [&](Behaviour& b) { b.OnCollisionEnter(collision); });
}
void SendCollisionExit(GameObject& receiver, const Collision& collision) {
  Dispatch(receiver, [&](Behaviour& b) { b.OnCollisionExit(collision); });
}

}  // namespace velmora::engine
