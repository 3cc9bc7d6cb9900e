#pragma once
// SliceCatcher: holds the blade. When the blade touches the catcher's object it hands itself
// over (Slicer), and CollectSlicer attaches it to the hand, tells the owner (the player character
// or an enemy) and raises Caught. A catcher holds at most one blade: `currentSlicer`, cleared by
// its owner after a throw or by the blade when another catcher takes it. Main thread.

#include "engine/behaviour.h"
#include "engine/object.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Transform;
}

namespace velmora::game {

class Enemy;
class NonPhysicsCharacter;
class Slicer;

class SliceCatcher : public engine::Behaviour {
 public:
  engine::Handle<NonPhysicsCharacter> character;      ///< set on the player's catcher
  engine::Handle<Enemy> enemy;                        ///< set on an enemy's catcher
  engine::Handle<Slicer> currentSlicer;               ///< the blade held, if any
  engine::Handle<engine::Transform> rotateTransform;  ///< the hand a collected blade sits in
  engine::Handle<engine::Transform> rotateRoot;       ///< activated on every collect

  /// Raised after every collect.
  platform::Event<> Caught;

  /// Attaches `slicer` to the hand (called by the blade's contact handling).
  void CollectSlicer(Slicer& slicer);

  static void Reflect(platform::TypeBuilder<SliceCatcher>& t);
};

}  // namespace velmora::game
