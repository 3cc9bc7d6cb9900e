#pragma once
// GameLoader: the loader scene's start. It waits for the framework's Core to finish initialising,
// asks for consent with the pop-up while GDPR consent is not accepted (waiting until the pop-up
// is gone), starts the analytics service's tracking, creates the play-time tracker (which keeps itself alive across scenes) and loads the
// first game scene. Main thread.

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
}

namespace velmora::game {

class GameLoader : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> timeTracker;   ///< template of the play-time tracker
  engine::Handle<engine::GameObject> consentPopup;  ///< template of the consent pop-up

  /// The build index the loader goes on to: 1, the first game scene, unless a check run asked
  /// for another level (the command line's --level).
  static int firstScene;
  /// True from the loader's load of the first game scene until a menu took it (the game's menu
  /// opens over the first level of a run, not over a level loaded any other way).
  static bool menuDue;

  static void Reflect(platform::TypeBuilder<GameLoader>& t);

 protected:
  void Start() override;

 private:
  engine::Routine Load();
};

}  // namespace velmora::game
