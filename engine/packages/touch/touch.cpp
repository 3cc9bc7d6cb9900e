#include "engine/packages/touch/touch.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/runtime.h"
#include "engine/time.h"

namespace velmora::engine {

platform::Event<Finger*> Touch::OnFingerDown;
platform::Event<Finger*> Touch::OnFingerUp;
platform::Event<Finger*> Touch::OnFingerTap;
platform::Event<Finger*> Touch::OnFingerOld;
platform::Event<Finger*> Touch::OnClaimedDown;
platform::Event<Finger*> Touch::OnClaimedUp;
float Touch::tapThreshold = 0.2f;
float Touch::swipeThreshold = 50.0f;

namespace {

struct Injected {
  enum class Kind { Down, Move, Up } kind;
  int index;
  glm::vec2 position;
};

std::vector<Injected>& Queue() {
  static std::vector<Injected> queue;
  return queue;
}

std::vector<Finger>& Active() {
  static std::vector<Finger> fingers;
  return fingers;
}

// Fingers down that the claim test gave away: they only move and lift.
std::vector<Finger>& Claimed() {
  static std::vector<Finger> fingers;
  return fingers;
}

std::function<bool(glm::vec2)>& ClaimTest() {
  static std::function<bool(glm::vec2)> test;
  return test;
}

// Taps in a row per finger index: a tap counts on when the finger goes down again soon enough.
struct TapMemory {
  int index;
  int count;
  double lastTapTime;
};
std::vector<TapMemory>& Taps() {
  static std::vector<TapMemory> taps;
  return taps;
}

Finger* Find(std::vector<Finger>& fingers, int index) {
  for (Finger& f : fingers)
    if (f.index == index) return &f;
  return nullptr;
}

}  // namespace

const std::vector<Finger>& Touch::Fingers() { return Active(); }

namespace {
void Heard(TouchSystem::Injection::Kind kind, int index, glm::vec2 p) {
  Runtime* runtime = Runtime::Current();
  TouchSystem* system = runtime ? runtime->GetSystem<TouchSystem>() : nullptr;
  if (system && system->onInjected) system->onInjected({kind, index, p});
}
}  // namespace

void Touch::InjectDown(int index, glm::vec2 p) {
  Queue().push_back({Injected::Kind::Down, index, p});
  Heard(TouchSystem::Injection::Kind::Down, index, p);
}
void Touch::InjectMove(int index, glm::vec2 p) {
  Queue().push_back({Injected::Kind::Move, index, p});
  Heard(TouchSystem::Injection::Kind::Move, index, p);
}
void Touch::InjectUp(int index) {
  Queue().push_back({Injected::Kind::Up, index, {}});
  Heard(TouchSystem::Injection::Kind::Up, index, {});
}

void Touch::SetClaimTest(std::function<bool(glm::vec2)> test) { ClaimTest() = std::move(test); }

void Touch::ReleaseAll() {
  for (const Finger& f : Active()) InjectUp(f.index);
  for (const Finger& f : Claimed()) InjectUp(f.index);
}

TouchSystem& TouchSystem::Of(Runtime& runtime) {
  if (auto* existing = runtime.GetSystem<TouchSystem>()) return *existing;
  return runtime.AddSystem<TouchSystem>();
}

void TouchSystem::BeginFrame(Runtime&) {
  const float dt = Time::unscaledDeltaTime();
  const double now = Time::unscaledTime();
  auto& fingers = Active();
  // Age the fingers that were already down before this frame's input.
  for (size_t i = 0; i < fingers.size(); ++i) {
    fingers[i].age += dt;
    if (!fingers[i].old && fingers[i].age > Touch::tapThreshold) {
      fingers[i].old = true;
      Finger copy = fingers[i];
      Touch::OnFingerOld.Raise(&copy);
    }
  }
  // Handlers may inject more input: take the queue as it stands.
  std::vector<Injected> queue;
  queue.swap(Queue());
  for (const Injected& in : queue) {
    switch (in.kind) {
      case Injected::Kind::Down: {
        if (Find(fingers, in.index) || Find(Claimed(), in.index)) break;  // a device repeat
        Finger f;
        f.index = in.index;
        f.screenPosition = f.startScreenPosition = in.position;
        if (const auto& claims = ClaimTest(); claims && claims(in.position)) {
          Claimed().push_back(f);
          Finger copy = f;
          Touch::OnClaimedDown.Raise(&copy);
          break;
        }
        auto& taps = Taps();
        auto memory = std::find_if(taps.begin(), taps.end(), [&](const TapMemory& m) { return m.index == in.index; });
        if (memory != taps.end() && now - memory->lastTapTime <= Touch::tapThreshold * 2.0) {
          f.tapCount = memory->count;
        }
        fingers.push_back(f);
        Finger copy = f;
        Touch::OnFingerDown.Raise(&copy);
        break;
      }
      case Injected::Kind::Move:
        if (Finger* f = Find(fingers, in.index)) f->screenPosition = in.position;
        if (Finger* f = Find(Claimed(), in.index)) f->screenPosition = in.position;
        break;
      case Injected::Kind::Up: {
        auto& claimed = Claimed();
        if (auto c = std::find_if(claimed.begin(), claimed.end(),
                                  [&](const Finger& f) { return f.index == in.index; });
            c != claimed.end()) {
          Finger f = *c;
          claimed.erase(c);
          Touch::OnClaimedUp.Raise(&f);
          break;
        }
        auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.index == in.index; });
        if (it == fingers.end()) break;
        Finger f = *it;
        fingers.erase(it);
        const bool tap = f.age <= Touch::tapThreshold &&
                         glm::length(f.screenPosition - f.startScreenPosition) < Touch::swipeThreshold;
        if (tap) f.tapCount += 1;
        Touch::OnFingerUp.Raise(&f);
        auto& taps = Taps();
        std::erase_if(taps, [&](const TapMemory& m) { return m.index == f.index; });
        if (tap) {
          taps.push_back({f.index, f.tapCount, now});
          Touch::OnFingerTap.Raise(&f);
        }
        break;
      }
    }
  }
}

}  // namespace velmora::engine
