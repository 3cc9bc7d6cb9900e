#pragma once
// LevelGoals: a level's star rules, placed in each level scene and shown to the player (on the
// menu, the pause overlay and the victory screen). A win earns one star, one more when it took
// at most `parTime` seconds of game time, and one more when it took at most `parThrows` throws.

#include <array>
#include <string>

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

/// Where an attempt stands against one star rule.
enum class GoalState { Open, Met, Missed };

class LevelGoals : public engine::Behaviour {
 public:
  float parTime = 60;  ///< seconds of game time for the second star
  int parThrows = 10;  ///< throws for the third star

  /// 1..3 for a win of `time` seconds with `throws` throws.
  int Stars(float time, int throws) const;
  /// The rules as the player reads them, one per line.
  std::string RulesText() const;
  /// How an attempt of `time` seconds and `throws` throws stands against the three rules (clear,
  /// time, throws). Until it is won the first is open, and the other two are open while still in
  /// reach; a won attempt has met or missed each.
  std::array<GoalState, 3> Judge(float time, int throws, bool won) const;
  /// The rules with their states: a met rule green with a tick, a missed one red with a cross and
  /// a hollow star, an open one as RulesText shows it.
  std::string RulesText(const std::array<GoalState, 3>& states) const;

  /// The scene's goals, or null.
  static const LevelGoals* Find();

  static void Reflect(platform::TypeBuilder<LevelGoals>& t);
};

/// Three star glyphs, `stars` of them filled ("★★☆").
std::string StarText(int stars);

}  // namespace velmora::game
