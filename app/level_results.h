#pragma once
// The level results a replay compares: the player's progress record (each level won, its best
// time, fewest throws, best combo and stars), followed as the run goes, so that it is known at
// the end however the run ends (the game's quit, a window closed, the frame limit).

#include <string>
#include <vector>

#include "engine/system.h"
#include "game/progress/progress_record.h"
#include "runner/game.h"

namespace velmora::app {

class LevelResults final : public engine::System {
 public:
  void EndFrame(engine::Runtime& runtime) override;
  /// One line per level in the record, with every value exact ("level_1: won, best 12.3833332 s,
  /// 3 throws, combo 2, 3 stars").
  std::vector<std::string> lines() const;

 private:
  std::vector<game::LevelProgress> levels_;
};

/// spinslice's results for the runner's --record and --replay: the lines of LevelResults.
class LevelResultsReport final : public runner::IRunResults {
 public:
  void Attach(engine::Runtime& runtime) override;
  std::vector<std::string> Lines(const engine::Runtime& runtime) const override;
};

}  // namespace velmora::app
