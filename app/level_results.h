#pragma once
// The level results a replay compares: the player's progress record (each level won, its best
// time, fewest throws, best combo and stars), followed as the run goes, so that it is known at
// the end however the run ends (the game's quit, a window closed, the frame limit).

#include <string>
#include <vector>

#include "game/progress/progress_record.h"
#include "engine/system.h"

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

}  // namespace velmora::app
