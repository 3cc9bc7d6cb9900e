#pragma once
// DailyScreen: today's challenge over the menu: the UTC date of the unbiased clock, the level,
// its twist, the streak and the reward; PLAY loads the level as the challenge (UpgradeEffects
// moves its objects and applies the twist, VictoryCoins pays the reward once). A clock that is
// not trusted shows the last trusted day's challenge and says so; one never trusted has none to
// show. Main thread.

#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "game/economy/daily_challenge.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Text;
}  // namespace velmora::engine

namespace velmora::game {

class GameEconomy;

class DailyScreen : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;
  engine::Handle<engine::Text> dateText;
  engine::Handle<engine::Text> detailText;  ///< level, twist, streak, reward
  engine::Handle<engine::Text> noteText;    ///< the clock's trust, done today
  engine::Handle<engine::GameObject> playButton;

  void Open();
  void Close();
  bool isOpen() const;
  /// Loads the challenge's level as the challenge.
  void Play();

  /// The challenge shown now; none when the clock was never trusted.
  const std::optional<DailyChallenge>& challenge() const { return challenge_; }

  /// The challenge's lines as the screen shows them.
  static std::string DetailText(const DailyChallenge& challenge, const GameEconomy& economy);

  static void Reflect(platform::TypeBuilder<DailyScreen>& t);

 protected:
  void Start() override;

 private:
  std::optional<DailyChallenge> challenge_;
};

}  // namespace velmora::game
