#pragma once
// Gameloop: runs one level. When the scene starts it gathers every cuttable target of the level
// (leaving out exploding props) and listens to their Sliced events. Each cut removes a target and
// raises the combo; cuts within maxComboInterval of the latest keep the combo alive. When the last
// target is cut the level is won: GameEnded is set, the victory screen and effects appear, the
// player throws what it holds, stops and dances, and 0.5 s later the victory camera and the
// next-level button come on.
//
// A level can also be lost (TriggerDefeat, when the player's health runs out): the player stops
// where it stands and LevelLost is raised; a level once lost cannot be won any more, so a blade
// still in flight cutting the last target changes nothing.
//
// Main thread; target events arrive inside the blade's contact callbacks.

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Button;
class FeedbackPlayer;
class GameObject;
class VirtualCamera;
}  // namespace velmora::engine

namespace velmora::game {

class ComboView;
class Sliceable;

class Gameloop : public engine::Behaviour {
 public:
  // ---- Content ----
  engine::Handle<engine::GameObject> victoryScreen;
  engine::Handle<engine::VirtualCamera> victoryCam;  ///< its object shows 0.5 s after victory
  engine::Handle<ComboView> comboView;
  engine::Handle<engine::FeedbackPlayer> victoryFeedbacks;
  float maxComboInterval = 1;  ///< seconds after a cut within which the next continues the combo
  engine::Handle<engine::Button> nextLevelButton;  ///< shown 0.5 s after victory
  bool alwaysHideNextLevelButton = false;

  /// True from a victory until the next level controller is created (one value per process).
  static bool GameEnded;

  /// Every target's Sliced handler.
  void HandleSliced(Sliceable* sliceable);
  /// Sets the combo to 0 (for level content).
  void HandleComboEnd();
  void UpdateCombo(int newVal);
  void TriggerVictory();
  void EnableVictoryCam();
  /// Ends the level as lost; nothing once the level has ended either way.
  void TriggerDefeat();

  /// Raised once when the level is won (after the victory screen is shown) or lost.
  platform::Event<> LevelWon;
  platform::Event<> LevelLost;

  bool won() const { return won_; }
  bool lost() const { return lost_; }

  const std::vector<engine::Handle<Sliceable>>& targets() const { return targets_; }
  int currentCombo() const { return currentCombo_; }
  float comboTimerRemaining() const { return comboTimerRemaining_; }

  static void Reflect(platform::TypeBuilder<Gameloop>& t);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Handle<Sliceable>> targets_;
  int currentCombo_ = 0;
  float comboTimerRemaining_ = 0;
  bool won_ = false;
  bool lost_ = false;
};

/// Whether `object` carries a component registered as an exploding prop ("Exploder", which
/// lives with the combat props and builds on this library, so it is found by its registered name).
bool IsExplodingProp(const engine::GameObject& object);

}  // namespace velmora::game
