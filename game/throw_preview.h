#pragma once
// ThrowPreview: while the player charges with the blade in hand, a line on the floor shows where
// the throw would go if the finger lifted now: from the hand to the first thing the blade would
// touch (a wall, a bumper, an enemy; or where it would come to rest) and a short way off it. It
// follows the charge and the aim every frame and is hidden at all other times. The path is
// ThrowPath's, from SliceThrower::PlanThrow: the numbers the throw itself uses. Main thread; on
// the player's template, with the line on a child.

#include "engine/behaviour.h"
#include "engine/object.h"
#include "game/throw_path.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class LineRenderer;
}

namespace velmora::game {

class NonPhysicsCharacter;

class ThrowPreview : public engine::Behaviour {
 public:
  engine::Handle<NonPhysicsCharacter> character;
  engine::Handle<engine::LineRenderer> line;  ///< world-space points, drawn flat on the floor
  float lift = 0.05f;                         ///< metres above the character's floor
  ThrowPathLimits limits;

  /// The path drawn this frame (empty while hidden).
  const ThrowPath& path() const { return path_; }
  bool shown() const { return shown_; }

  static void Reflect(platform::TypeBuilder<ThrowPreview>& t);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Show(bool on);

  ThrowPath path_;
  bool shown_ = false;
};

}  // namespace velmora::game
