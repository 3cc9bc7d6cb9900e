/*
 * Fills one list entry from a level's progress record and passes a tap on it back through a
 * callback. Show remembers the build index, writes the texts and sets whether the button reacts;
 * Choose later hands that index to chosen.
 */
#include "game/screens/level_row.h"

#include <cstdio>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/progress/level_goals.h"
#include "game/progress/progress_record.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

const char* const LevelRow::kNotWonText = "not won yet: NEXT LEVEL brings it up";

void LevelRow::Show(int buildIndex, const LevelProgress* progress) {
  buildIndex_ = buildIndex;
  // A null record and one without a win are treated alike: no stars, the fixed text, a dead
  // button.
  const bool won = progress && progress->won;
  if (label) label->SetText("LEVEL " + std::to_string(buildIndex));
  if (stars) stars->SetText(StarText(won ? progress->stars : 0));
  if (detail) {
    if (won) {
      char line[96];
      std::snprintf(line, sizeof line, "best %.1f s  |  %d throw%s  |  combo %d",
                    progress->bestTime, progress->fewestThrows,
                    progress->fewestThrows == 1 ? "" : "s", progress->bestCombo);
      detail->SetText(line);
    } else {
      // PLAY goes on with the level behind the menu; the others come up one by one through the
      // next-level button after a win.
      detail->SetText(kNotWonText);
    }
  }
  if (button) button->SetInteractable(won);
}

void LevelRow::Choose() {
  // An empty std::function throws when called, so a row without a listener ignores the choice.
  if (chosen) chosen(buildIndex_);
}

void LevelRow::Reflect(platform::TypeBuilder<LevelRow>& t) {
  t.Base<engine::Behaviour>()
      .Field("button", &LevelRow::button)
      .Field("label", &LevelRow::label)
      .Field("stars", &LevelRow::stars)
      .Field("detail", &LevelRow::detail)
      .Method("Choose", &LevelRow::Choose);
}

}  // namespace velmora::game
