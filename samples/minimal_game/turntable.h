#pragma once
// Turntable: the minimal game's behaviour of its own. It turns its object about the vertical
// axis at `degreesPerSecond` of game time and tells the running TurnTally of every full turn.

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::minimal_game {

class Turntable : public engine::Behaviour {
 public:
  float degreesPerSecond = 90;  ///< content field; negative turns the other way

  /// Full turns made since the object was created.
  int turns() const { return turns_; }

  static void Reflect(platform::TypeBuilder<Turntable>& t);

 protected:
  void Update() override;

 private:
  float angle_ = 0;  // degrees turned since the last full turn, 0..360
  int turns_ = 0;
};

}  // namespace velmora::minimal_game
