#pragma once
// VictoryCelebration: the moment a level is won, on the HUD that every level shares: its effect
// bundle (confetti in the game's colours and a fanfare) plays, and the result panel makes an
// entrance, growing from `entranceScale` of its size to its own with a small overshoot over
// `entranceSeconds` of unscaled time (the win's slow motion is running then). The level's own
// victory effects (Gameloop's victoryFeedbacks: its slow motion, jingle and shake) play as well.

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/packages/tween/tween.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
class Transform;
}  // namespace velmora::engine

namespace velmora::game {

class Gameloop;

class VictoryCelebration : public engine::Behaviour {
 public:
  engine::Handle<engine::FeedbackPlayer> feedback;
  engine::Handle<engine::Transform> panel;  ///< the result panel
  float entranceScale = 0.6f;
  float entranceSeconds = 0.4f;

  /// Whether the panel's entrance is running.
  bool entering() const { return entrance_.IsActive(); }

  static void Reflect(platform::TypeBuilder<VictoryCelebration>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void HandleWon();

  engine::Handle<Gameloop> loop_;
  engine::TweenHandle entrance_;
};

}  // namespace velmora::game
