#pragma once
// Bumper: marks a bumper object (on the physics layer "Bumper"); a blade that hits it bounces
// off horizontally with this bumper's bumpForce added to its speed (Slicer).

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
}

namespace velmora::game {

class Bumper : public engine::Behaviour {
 public:
  float bumpForce = 0;  ///< m/s added to the blade's speed on a bounce
  engine::Handle<engine::FeedbackPlayer> bumpFeedback;  ///< may be empty

  /// Plays bumpFeedback when set.
  void Bump();

  static void Reflect(platform::TypeBuilder<Bumper>& t);
};

}  // namespace velmora::game
