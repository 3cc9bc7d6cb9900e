/*
 * Describes the saved fields of the progress records to the type registry and looks up a level's
 * entry by exact name, in a linear search that gives null when there is none.
 */
#include "game/progress/progress_record.h"

#include <algorithm>

#include "platform/registry/type_registry.h"

namespace velmora::game {

void LevelProgress::Reflect(platform::TypeBuilder<LevelProgress>& t) {
  t.Field("level", &LevelProgress::level)
      .Field("won", &LevelProgress::won)
      .Field("bestTime", &LevelProgress::bestTime)
      .Field("fewestThrows", &LevelProgress::fewestThrows)
      .Field("bestCombo", &LevelProgress::bestCombo)
      .Field("stars", &LevelProgress::stars);
}

const LevelProgress* ProgressRecord::Find(std::string_view level) const {
  auto it = std::find_if(levels.begin(), levels.end(),
                         [&](const LevelProgress& p) { return p.level == level; });
  return it == levels.end() ? nullptr : &*it;
}

LevelProgress* ProgressRecord::Find(std::string_view level) {
  // std::as_const picks the const overload; without it this function would call itself endlessly.
  // Casting the const away is allowed because the record here is not const. The pointer lasts only
  // until `levels` grows or is cleared.
  return const_cast<LevelProgress*>(std::as_const(*this).Find(level));
}

void ProgressRecord::Reflect(platform::TypeBuilder<ProgressRecord>& t) {
  t.Field("levels", &ProgressRecord::levels).Field("tutorialDone", &ProgressRecord::tutorialDone);
}

}  // namespace velmora::game
