#pragma once
// PauseController: stops and continues the level. While held, game time stands still (time scale
// 0, the scene's time-scale manager left alone) and the components that read the player's input
// (the character, the throwing toy, the double-tap relay, the joystick) are switched off; each
// is switched back on at the end only if it was on before.
//
// Pause (the pause button, Escape or a phone's back button, the window losing focus or being
// minimised) holds the level and shows the overlay with resume, restart and the menu. The menu
// holds the level the same way without the overlay. Pausing saves the game through the Core's
// pause step and resuming runs its resume step; when the platform itself pauses the application
// the Core's boot component has already forwarded it, so the Core is not told twice.

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Text;
enum class Key;
}  // namespace velmora::engine

namespace velmora::game {

class GameMenu;

class PauseController : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> overlay;      ///< resume, restart, menu
  engine::Handle<engine::GameObject> pauseButton;  ///< hidden while the level is held
  engine::Handle<engine::Text> goalsText;          ///< the level's star rules, on the overlay
  engine::Handle<GameMenu> menu;

  /// Holds the level and shows the overlay. Nothing while the menu is open or once the level is
  /// lost (its own screen is up).
  void Pause();
  /// Hides the overlay and the menu and lets the level run on.
  void Resume();
  /// The level again, fresh.
  void Restart();
  /// From the overlay: the menu instead of the overlay; the level stays held.
  void OpenMenu();

  /// Stops game time and the player's input (idempotent).
  void Hold();
  /// Undoes Hold (idempotent).
  void Release();

  bool held() const { return held_; }
  bool overlayShown() const;

  static void Reflect(platform::TypeBuilder<PauseController>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

 private:
  void HandleKey(engine::Key key);
  void PauseFrom(bool platformPause);
  static void TellCore(bool paused);

  bool held_ = false;
  bool coreToldPaused_ = false;
  float savedTimeScale_ = 1;
  std::vector<engine::Handle<engine::Behaviour>> suspended_;
};

}  // namespace velmora::game
