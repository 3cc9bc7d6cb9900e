#pragma once
// The player's progress: the block "GameProgress" of the save game, one entry per level played
// to a win, and whether the first level's lesson is behind the player. Version 3; version 2 had
// no tutorialDone, version 1 no best combo and no stars either.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/save_data_handler.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

/// One level's bests. Each best is the best of any win, not of one run; `stars` is the most
/// earned in a single win.
struct LevelProgress {
  std::string level;         ///< the scene's file name without extension ("level_3")
  bool won = false;          ///< won at least once (a lost level is never recorded)
  float bestTime = 0;        ///< seconds of game time of the quickest win
  int32_t fewestThrows = 0;  ///< throws of the thriftiest win
  int32_t bestCombo = 0;     ///< longest combo in a win
  int32_t stars = 0;         ///< 0..3

  static void Reflect(platform::TypeBuilder<LevelProgress>& t);
  friend bool operator==(const LevelProgress&, const LevelProgress&) = default;
};

struct ProgressRecord : IVelmoraSaveData {
  std::vector<LevelProgress> levels;  ///< in the order first won
  /// The first level's lesson (the ghost finger) was finished, skipped, or the level won with it.
  /// Added in version 3.
  bool tutorialDone = false;

  /// The entry of `level`, or null.
  const LevelProgress* Find(std::string_view level) const;
  LevelProgress* Find(std::string_view level);

  void Initialize(ISaveDataHandler* handler) override { owner = handler; }
  ISaveDataHandler* owner = nullptr;

  static void Reflect(platform::TypeBuilder<ProgressRecord>& t);
};

}  // namespace velmora::game
