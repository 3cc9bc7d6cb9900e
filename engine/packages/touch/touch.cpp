/*
 * Turns injected down, move and up input into fingers, taps and events. The Inject calls queue
 * their input and notify the system's listener; once a frame, TouchSystem::BeginFrame ages the
 * fingers already down, then replays the queue in order, changing the finger lists in TouchState
 * and raising events as it goes. A finger taken by the claim test lives in a list of its own and
 * raises only the claimed events, so it never becomes a tap or an old finger.
 */
#include "engine/packages/touch/touch.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/runtime.h"
#include "engine/runtime_owned.h"
#include "engine/time.h"

namespace velmora::engine {

namespace {

// An Up carries no useful position: the finger lifts from wherever its last Down or Move left it.
struct Injected {
  enum class Kind { Down, Move, Up } kind;
  int index;
  glm::vec2 position;
};

// Taps in a row per finger index: a tap counts on when the finger goes down again soon enough.
struct TapMemory {
  int index;
  int count;
  double lastTapTime;
};

// Everything touch knows, for one runtime. It only holds state; TouchSystem does the frame's work,
// so that where this lands in the runtime's systems does not change the order of frame hooks.
struct TouchState : System {
  platform::Event<Finger*> fingerDown;
  platform::Event<Finger*> fingerUp;
  platform::Event<Finger*> fingerTap;
  platform::Event<Finger*> fingerOld;
  platform::Event<Finger*> claimedDown;
  platform::Event<Finger*> claimedUp;

  std::vector<Injected> queue;
  std::vector<Finger> active;
  // Fingers down that the claim test gave away: they only move and lift.
  std::vector<Finger> claimed;
  std::function<bool(glm::vec2)> claimTest;
  std::vector<TapMemory> taps;
};

TouchState& State() { return RuntimeOwned<TouchState>(); }

Finger* Find(std::vector<Finger>& fingers, int index) {
  for (Finger& f : fingers)
    if (f.index == index) return &f;
  return nullptr;
}

}  // namespace

// These objects are static while the events belong to a runtime, so each front holds a function
// that finds the event and not the event itself.
const platform::EventFront<Finger*> Touch::OnFingerDown{
    []() -> auto& { return State().fingerDown; }};
const platform::EventFront<Finger*> Touch::OnFingerUp{[]() -> auto& { return State().fingerUp; }};
const platform::EventFront<Finger*> Touch::OnFingerTap{[]() -> auto& { return State().fingerTap; }};
const platform::EventFront<Finger*> Touch::OnFingerOld{[]() -> auto& { return State().fingerOld; }};
const platform::EventFront<Finger*> Touch::OnClaimedDown{
    []() -> auto& { return State().claimedDown; }};
const platform::EventFront<Finger*> Touch::OnClaimedUp{
    []() -> auto& { return State().claimedUp; }};
// In seconds of unscaled time. It limits how long a tap may last, marks when a finger turns old
// and, doubled, limits the pause between taps in a row.
float Touch::tapThreshold = 0.2f;
// In the units of the injected positions; a finger that lifts this far or farther from its start
// is no tap.
float Touch::swipeThreshold = 50.0f;

const std::vector<Finger>& Touch::Fingers() { return State().active; }

namespace {
// Reports input at the moment of the call, before BeginFrame has acted on it, so a listener also
// hears repeats and unknown indices that are later ignored. Without a runtime, a system or a
// listener it does nothing.
void Heard(TouchSystem::Injection::Kind kind, int index, glm::vec2 p) {
  Runtime* runtime = Runtime::Current();
  TouchSystem* system = runtime ? runtime->GetSystem<TouchSystem>() : nullptr;
  if (system && system->onInjected) system->onInjected({kind, index, p});
}
}  // namespace

void Touch::InjectDown(int index, glm::vec2 p) {
  State().queue.push_back({Injected::Kind::Down, index, p});
  Heard(TouchSystem::Injection::Kind::Down, index, p);
}
void Touch::InjectMove(int index, glm::vec2 p) {
  State().queue.push_back({Injected::Kind::Move, index, p});
  Heard(TouchSystem::Injection::Kind::Move, index, p);
}
void Touch::InjectUp(int index) {
  State().queue.push_back({Injected::Kind::Up, index, {}});
  Heard(TouchSystem::Injection::Kind::Up, index, {});
}

void Touch::SetClaimTest(std::function<bool(glm::vec2)> test) {
  State().claimTest = std::move(test);
}

// Only queues the lifts: the fingers stay in their lists, and their up events wait, until
// BeginFrame replays the queue.
void Touch::ReleaseAll() {
  TouchState& state = State();
  for (const Finger& f : state.active) InjectUp(f.index);
  for (const Finger& f : state.claimed) InjectUp(f.index);
}

TouchSystem& TouchSystem::Of(Runtime& runtime) {
  if (auto* existing = runtime.GetSystem<TouchSystem>()) return *existing;
  return runtime.AddSystem<TouchSystem>();
}

void TouchSystem::BeginFrame(Runtime&) {
  const float dt = Time::unscaledDeltaTime();
  const double now = Time::unscaledTime();
  TouchState& state = State();
  auto& fingers = state.active;
  // Age the fingers that were already down before this frame's input.
  for (size_t i = 0; i < fingers.size(); ++i) {
    fingers[i].age += dt;
    if (!fingers[i].old && fingers[i].age > Touch::tapThreshold) {
      fingers[i].old = true;
      // Handlers get a pointer to a copy that lives only for the call, so they must not keep it,
      // and changes made through it do not reach the stored finger.
      Finger copy = fingers[i];
      state.fingerOld.Raise(&copy);
    }
  }
  // Handlers may inject more input: take the queue as it stands.
  std::vector<Injected> queue;
  // Whatever handlers inject from here on lands in the emptied state queue and is handled in the
  // next frame.
  queue.swap(state.queue);
  for (const Injected& in : queue) {
    switch (in.kind) {
      case Injected::Kind::Down: {
        if (Find(fingers, in.index) || Find(state.claimed, in.index)) break;  // a device repeat
        Finger f;
        f.index = in.index;
        f.screenPosition = f.startScreenPosition = in.position;
        // Asked once, on the way down; the answer holds until the finger lifts, wherever it moves.
        if (const auto& claims = state.claimTest; claims && claims(in.position)) {
          state.claimed.push_back(f);
          Finger copy = f;
          state.claimedDown.Raise(&copy);
          break;
        }
        auto& taps = state.taps;
        auto memory = std::find_if(taps.begin(), taps.end(), [&](const TapMemory& m) { return m.index == in.index; });
        // With a threshold of 0.2, a press within 0.4 s of the last tap carries its count on:
        // `tapCount` is 1 during the second press and becomes 2 if that also ends as a tap.
        if (memory != taps.end() && now - memory->lastTapTime <= Touch::tapThreshold * 2.0) {
          f.tapCount = memory->count;
        }
        fingers.push_back(f);
        Finger copy = f;
        state.fingerDown.Raise(&copy);
        break;
      }
      case Injected::Kind::Move:
        // Moves raise no event; readers see the new position through Fingers(). An index that is
        // not down is ignored.
        if (Finger* f = Find(fingers, in.index)) f->screenPosition = in.position;
        if (Finger* f = Find(state.claimed, in.index)) f->screenPosition = in.position;
        break;
      case Injected::Kind::Up: {
        auto& claimed = state.claimed;
        if (auto c = std::find_if(claimed.begin(), claimed.end(),
                                  [&](const Finger& f) { return f.index == in.index; });
            c != claimed.end()) {
          // Copied first because erasing invalidates the iterator, and erased before the event so
          // that handlers find the finger already gone from the list.
          Finger f = *c;
          claimed.erase(c);
          state.claimedUp.Raise(&f);
          break;
        }
        auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.index == in.index; });
        if (it == fingers.end()) break;
        Finger f = *it;
        fingers.erase(it);
        // Distance is taken from start to end, not along the path. The count goes up before either
        // event, so both the up and the tap handlers see the new number.
        const bool tap = f.age <= Touch::tapThreshold &&
                         glm::length(f.screenPosition - f.startScreenPosition) < Touch::swipeThreshold;
        if (tap) f.tapCount += 1;
        state.fingerUp.Raise(&f);
        auto& taps = state.taps;
        // Dropped on every lift, so a long press or a swipe ends the row of taps and an index
        // never has two entries.
        std::erase_if(taps, [&](const TapMemory& m) { return m.index == f.index; });
        if (tap) {
          taps.push_back({f.index, f.tapCount, now});
          state.fingerTap.Raise(&f);
        }
        break;
      }
    }
  }
}

}  // namespace velmora::engine
