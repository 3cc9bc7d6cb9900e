#pragma once
// Tweens: values animated over time -- moves, scales, punches -- advanced once per frame on game time
// (scaled by the time scale) after Update and the routine step.
//
//   TweenHandle move = Tweens::Move(transform, {0, 0, 5}, 0.5f);   // default easing: OutQuad
//   co_await move;                                                 // from a routine: until it ends
//   Tweens::PunchScale(text.transform(), {0.1f, 0.1f, 0.1f}, 0.1f, 10, 1.0f);
//
// A tween of a transform stops by itself when the transform's object is destroyed. Completing a
// tween jumps to its end state at once (for a punch: back to the start value). Killing stops it
// where it is. Handles are weak: they read inactive once the tween has ended.
// Threads: main thread only. The tween system is added to the running runtime on first use.

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/system.h"

namespace velmora::engine {

class Transform;
class Runtime;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };

// The eased progress for a linear progress t in 0..1.
float Evaluate(Ease ease, float t);

namespace detail {
struct TweenState;
}

class TweenHandle {
 public:
  TweenHandle() = default;
  // Running (not completed, not killed, target alive).
  bool IsActive() const;
  // Jumps to the end state and ends the tween (its completion callback runs).
  void Complete();
  // Ends the tween where it is; with `complete` it jumps to the end first.
  void Kill(bool complete = false);
  // Awaitable from routines: waits while the tween is active.
  bool KeepWaiting() const { return IsActive(); }
  // Called once when the tween ends by completing (naturally or through Complete()).
  TweenHandle& OnComplete(std::function<void()> callback);
  // Runs on unscaled time instead of game time.
  TweenHandle& SetUpdateUnscaled(bool unscaled);

 private:
  friend class Tweens;
  explicit TweenHandle(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::weak_ptr<detail::TweenState> state_;
};

class Tweens {
 public:
  // Moves the transform's world position to `target` over `seconds`.
  static TweenHandle Move(Transform& transform, glm::vec3 target, float seconds, Ease ease = Ease::OutQuad);
  static TweenHandle MoveLocal(Transform& transform, glm::vec3 target, float seconds,
                               Ease ease = Ease::OutQuad);
  static TweenHandle Scale(Transform& transform, glm::vec3 target, float seconds, Ease ease = Ease::OutQuad);
  // Shakes the local scale around its value at the start: an oscillation of `punch` that decays to
  // nothing over `seconds`. `vibrato` is the number of swings; `elasticity` 0..1 how far the swings
  // go back past the start value (0: never, 1: as far as forwards).
  static TweenHandle PunchScale(Transform& transform, glm::vec3 punch, float seconds, int vibrato = 10,
                                float elasticity = 1.0f);
  static TweenHandle PunchPosition(Transform& transform, glm::vec3 punch, float seconds, int vibrato = 10,
                                   float elasticity = 1.0f);
  // Any value: `setter` gets from..to over `seconds`.
  static TweenHandle Value(float from, float to, float seconds, std::function<void(float)> setter,
                           Ease ease = Ease::OutQuad);
  // Kills every tween of this transform (optionally completing them first).
  static int Kill(Transform& transform, bool complete = false);
  // Tweens running now.
  static int ActiveCount();

 private:
  static TweenHandle Start(Transform* target, float seconds, std::function<void(float)> apply);
};

// The frame hook that advances tweens; added to the runtime by the first tween.
class TweenSystem : public System {
 public:
  static TweenSystem& Of(Runtime& runtime);
  void AfterUpdate(Runtime&) override;
  void Add(std::shared_ptr<detail::TweenState> state);
  int Kill(const Transform* target, bool complete);
  int Count() const { return static_cast<int>(tweens_.size()); }

 private:
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  std::vector<std::shared_ptr<detail::TweenState>> added_;
  bool advancing_ = false;
};

}  // namespace velmora::engine
