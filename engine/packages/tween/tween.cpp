/*
 * Advances running tweens once per frame by calling each one's apply function with linear
 * progress, until its time is up, it is killed or its target is gone. The factory functions
 * capture the start value in a closure and pass it through Tweens::Start to the TweenSystem, which
 * owns the states; handles hold weak references to the same states. Easing and punch curves are
 * worked out inside the closures, so the system itself deals only in linear time. Ending a tween
 * just marks it, and the end of an AfterUpdate pass takes it off the list.
 */
#include "engine/packages/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace velmora::engine {

namespace detail {
struct TweenState {
  Handle<Transform> target;  // empty for value tweens
  // Tells two empty target handles apart: a value tween never had a target, while a transform
  // tween has lost its own.
  bool hasTarget = false;
  float duration = 0;
  float elapsed = 0;
  bool unscaled = false;
  bool finished = false;
  std::function<void(float t)> apply;  // t: linear progress 0..1
  std::function<void()> onComplete;

  bool TargetLost() const { return hasTarget && !target; }
  // Ends the tween at most once. With a lost target the final apply is skipped, but a completion
  // callback still runs if `complete` is set.
  void Finish(bool complete) {
    if (finished) return;
    if (complete && !TargetLost()) apply(1.0f);
    // Set before the callback runs, so a callback that completes or kills its own tween returns at
    // once instead of running again.
    finished = true;
    if (complete && onComplete) {
      // Moved to a local so the callable outlives its own call, even if it sets a new callback on
      // the same handle.
      auto callback = std::move(onComplete);
      callback();
    }
  }
};
}  // namespace detail

// Every curve runs from 0 to 1, so a completed tween lands on its target value. At t = 0.5, InQuad
// gives 0.25 and OutQuad 0.5 * 1.5 = 0.75.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    // Passes the target and comes back: at t = 0.5, u is -0.5 and the result is about 1.09, so
    // callers must accept values above 1.
    case Ease::OutBack: {
      const float c = 1.70158f, u = t - 1.0f;
      return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
    }
  }
  return t;
}

bool TweenHandle::IsActive() const {
  auto s = state_.lock();
  return s && !s->finished && !s->TargetLost();
}

void TweenHandle::Complete() {
  if (auto s = state_.lock()) s->Finish(true);
}

void TweenHandle::Kill(bool complete) {
  if (auto s = state_.lock()) s->Finish(complete);
}

// Holds one callback, so a second call replaces the first. Set after the tween has ended, it never
// runs.
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::SetUpdateUnscaled(bool unscaled) {
  if (auto s = state_.lock()) s->unscaled = unscaled;
  return *this;
}

TweenSystem& TweenSystem::Of(Runtime& runtime) {
  if (auto* existing = runtime.GetSystem<TweenSystem>()) return *existing;
  return runtime.AddSystem<TweenSystem>();
}

void TweenSystem::Add(std::shared_ptr<detail::TweenState> state) {
  // Tweens started by a completion callback join after the current pass.
  (advancing_ ? added_ : tweens_).push_back(std::move(state));
}

void TweenSystem::AfterUpdate(Runtime&) {
  advancing_ = true;
  for (auto& tween : tweens_) {
    if (tween->finished || tween->TargetLost()) continue;
    tween->elapsed += tween->unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Tested before the division below, so a zero duration completes in its first pass. Otherwise
    // 0.2 s into a 0.5 s tween applies 0.4.
    if (tween->duration <= 0.0f || tween->elapsed >= tween->duration) {
      tween->Finish(true);
    } else {
      tween->apply(tween->elapsed / tween->duration);
    }
  }
  advancing_ = false;
  // Erased only after the loop, because callbacks can end other tweens while it is still
  // iterating.
  std::erase_if(tweens_, [](const auto& t) { return t->finished || t->TargetLost(); });
  for (auto& t : added_) tweens_.push_back(std::move(t));
  added_.clear();
}

// Ends matching tweens without erasing them, so a callback may call this during AfterUpdate. The
// hasTarget test keeps a null `target` from matching value tweens.
int TweenSystem::Kill(const Transform* target, bool complete) {
  int count = 0;
  for (auto& tween : tweens_) {
    if (!tween->finished && tween->hasTarget && tween->target.Get() == target) {
      tween->Finish(complete);
      ++count;
    }
  }
  return count;
}

// Does not call `apply`; the first value is written by the next AfterUpdate pass that reaches the
// tween.
TweenHandle Tweens::Start(Transform* target, float seconds, std::function<void(float)> apply) {
  auto state = std::make_shared<detail::TweenState>();
  state->target = target;
  state->hasTarget = target != nullptr;
  state->duration = seconds;
  state->apply = std::move(apply);
  TweenSystem::Of(Runtime::Get()).Add(state);
  return TweenHandle(state);
}

namespace {

// A decaying oscillation: 0 at both ends, `vibrato` swings, backward swings scaled by `elasticity`.
float Punch(float t, int vibrato, float elasticity) {
  if (t >= 1.0f) return 0.0f;
  // `vibrato` counts half waves. With 10, t = 0.05 is the first forward peak, 1 * 0.95; t = 0.15
  // is the first backward one, -0.85 at elasticity 1 and 0 at elasticity 0.
  float s = std::sin(t * std::max(vibrato, 1) * std::numbers::pi_v<float>);
  if (s < 0.0f) s *= std::clamp(elasticity, 0.0f, 1.0f);
  return s * (1.0f - t);
}

}  // namespace

// The start position is read now, not at the first step, and each step is computed from it rather
// than from the current position, so other changes to the position are overwritten while the tween
// runs.
TweenHandle Tweens::Move(Transform& transform, glm::vec3 target, float seconds, Ease ease) {
  Handle<Transform> handle(transform);
  const glm::vec3 from = transform.position();
  return Start(&transform, seconds, [handle, from, target, ease](float t) {
    if (Transform* tr = handle.Get()) tr->SetPosition(from + (target - from) * Evaluate(ease, t));
  });
}

TweenHandle Tweens::MoveLocal(Transform& transform, glm::vec3 target, float seconds, Ease ease) {
  Handle<Transform> handle(transform);
  const glm::vec3 from = transform.localPosition();
  return Start(&transform, seconds, [handle, from, target, ease](float t) {
    if (Transform* tr = handle.Get()) tr->SetLocalPosition(from + (target - from) * Evaluate(ease, t));
  });
}

TweenHandle Tweens::Scale(Transform& transform, glm::vec3 target, float seconds, Ease ease) {
  Handle<Transform> handle(transform);
  const glm::vec3 from = transform.localScale();
  return Start(&transform, seconds, [handle, from, target, ease](float t) {
    if (Transform* tr = handle.Get()) tr->SetLocalScale(from + (target - from) * Evaluate(ease, t));
  });
}

TweenHandle Tweens::PunchScale(Transform& transform, glm::vec3 punch, float seconds, int vibrato,
                               float elasticity) {
  Handle<Transform> handle(transform);
  const glm::vec3 start = transform.localScale();
  return Start(&transform, seconds, [=](float t) {
    if (Transform* tr = handle.Get()) tr->SetLocalScale(start + punch * Punch(t, vibrato, elasticity));
  });
}

TweenHandle Tweens::PunchPosition(Transform& transform, glm::vec3 punch, float seconds, int vibrato,
                                  float elasticity) {
  Handle<Transform> handle(transform);
  const glm::vec3 start = transform.localPosition();
  return Start(&transform, seconds, [=](float t) {
    if (Transform* tr = handle.Get()) tr->SetLocalPosition(start + punch * Punch(t, vibrato, elasticity));
  });
}

// Without a target nothing stops this tween early except its handle, so whatever `setter` refers
// to must live until it ends.
TweenHandle Tweens::Value(float from, float to, float seconds, std::function<void(float)> setter, Ease ease) {
  return Start(nullptr, seconds, [=](float t) { setter(from + (to - from) * Evaluate(ease, t)); });
}

int Tweens::Kill(Transform& transform, bool complete) {
  return TweenSystem::Of(Runtime::Get()).Kill(&transform, complete);
}

int Tweens::ActiveCount() { return TweenSystem::Of(Runtime::Get()).Count(); }

}  // namespace velmora::engine
