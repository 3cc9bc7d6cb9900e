/*
 * Keeps a copy of the progress record at the end of each frame and turns it into text for the
 * runner. Attach adds the LevelResults system to the runtime; Lines reads it back later and gives
 * an empty list if it is not there.
 */
#include "app/level_results.h"

#include <cstdio>

#include "engine/runtime.h"
#include "game/progress/game_progress.h"

namespace velmora::app {

void LevelResults::EndFrame(engine::Runtime&) {
  // The service goes with the objects at shutdown: keep the last record seen.
  if (const game::GameProgress* progress = game::GameProgress::Running())
    levels_ = progress->levels();
}

std::vector<std::string> LevelResults::lines() const {
  std::vector<std::string> lines;
  for (const game::LevelProgress& level : levels_) {
    char line[200];
    // Nine significant digits tell any two different float values apart; snprintf cuts a line at
    // 199 characters.
    std::snprintf(line, sizeof line, "%s: %s, best %.9g s, %d throws, combo %d, %d stars",
                  level.level.c_str(), level.won ? "won" : "not won", level.bestTime,
                  level.fewestThrows, level.bestCombo, level.stars);
    lines.push_back(line);
  }
  return lines;
}

void LevelResultsReport::Attach(engine::Runtime& runtime) {
  runtime.AddSystem<LevelResults>();
}

std::vector<std::string> LevelResultsReport::Lines(const engine::Runtime& runtime) const {
  const LevelResults* results = runtime.GetSystem<LevelResults>();
  return results ? results->lines() : std::vector<std::string>{};
}

}  // namespace velmora::app
