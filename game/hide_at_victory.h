#pragma once
// HideAtVictory: hides controls and teaching text once the level is won (Gameloop::GameEnded), so
// the victory moment shows the arena, the combo and the next-level button, not a stick that no
// longer does anything.

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
}

namespace velmora::game {

class HideAtVictory : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> objects;

  static void Reflect(platform::TypeBuilder<HideAtVictory>& t);

 protected:
  void Update() override;
};

}  // namespace velmora::game
