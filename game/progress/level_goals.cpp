/*
 * Turns a win into a star count from the level's two limits, and words both the rules and the
 * result for display. The limits are edited per scene and reach the object through Reflect.
 */
#include "game/progress/level_goals.h"

#include <algorithm>

#include "engine/instantiate.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

int LevelGoals::Stars(float time, int throws) const {
  // Both limits are inclusive and independent. With the default 60 s and 10 throws, a win in
  // exactly 60 s with 11 throws earns 1 + 1 + 0 = 2.
  return 1 + (time <= parTime ? 1 : 0) + (throws <= parThrows ? 1 : 0);
}

std::string LevelGoals::RulesText() const {
  // The cast drops the fraction: a parTime of 45.9 reads as 45 s, while Stars still compares
  // against 45.9.
  return "\xE2\x98\x85 clear the level\n\xE2\x98\x85 within " +
         std::to_string(static_cast<int>(parTime)) + " s\n\xE2\x98\x85 in " +
         std::to_string(parThrows) + " throws or fewer";
}

const LevelGoals* LevelGoals::Find() {
  return engine::FindObjectOfType<LevelGoals>();
}

std::string StarText(int stars) {
  // Out-of-range counts are tolerated: 5 shows three filled stars, -1 none.
  stars = std::clamp(stars, 0, 3);
  std::string text;
  for (int i = 0; i < 3; ++i) text += i < stars ? "\xE2\x98\x85" : "\xE2\x98\x86";
  return text;
}

void LevelGoals::Reflect(platform::TypeBuilder<LevelGoals>& t) {
  t.Base<engine::Behaviour>()
      .Field("parTime", &LevelGoals::parTime)
      .Field("parThrows", &LevelGoals::parThrows);
}

}  // namespace velmora::game
