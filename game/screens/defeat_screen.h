#pragma once
// DefeatScreen: the "try again" screen of a lost level. It comes up a moment after the loss (so
// the player sees the last hit land) and its button starts the same level again, fresh.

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

class Gameloop;

class DefeatScreen : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> screen;
  float showDelay = 0.8f;  ///< seconds of game time from the loss to the screen

  /// The button's action: the same level again.
  void Retry();
  void Show();

  static void Reflect(platform::TypeBuilder<DefeatScreen>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void HandleLost();
  engine::Handle<Gameloop> loop_;
};

}  // namespace velmora::game
