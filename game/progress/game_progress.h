#pragma once
// GameProgress: what the player has achieved per level (won, best time, fewest throws, best
// combo, stars) and whether the first level's lesson is behind them, kept in the save game
// under "GameProgress" (version 3). A configuration asset
// that is its own creator, listed in the Core asset's serviceCreators.
//
// Only wins are recorded: RecordWin merges a run into the level's bests and answers how the run
// compares with the bests before it. Reset forgets everything (the settings' "reset progress").
// Changed is raised after every change and after a (re)load. Main thread only.

#include <string_view>

#include "core/base_velmora_service.h"
#include "game/progress/progress_record.h"
#include "platform/event/event.h"

namespace velmora::game {

/// The service asset's edited settings (none yet; the star rules live with each level).
struct ProgressSettings {
  static void Reflect(platform::TypeBuilder<ProgressSettings>& t);
};

/// One won run of a level.
struct LevelRun {
  std::string level;  ///< scene file name without extension
  float time = 0;     ///< seconds of game time from the level's start to the win
  int throws = 0;
  int bestCombo = 0;
  int stars = 1;  ///< 1..3 by the level's rules
};

/// A won run against the bests before it.
struct RunComparison {
  LevelProgress before;  ///< level empty and won false: the first win
  LevelProgress after;
  bool firstWin = false;
  bool fasterTime = false;
  bool fewerThrows = false;
  bool longerCombo = false;
  bool moreStars = false;
  /// Anything better than before (a first win counts).
  bool BeatBest() const { return firstWin || fasterTime || fewerThrows || longerCombo || moreStars; }
};

class GameProgress : public BaseVelmoraService<ProgressSettings, ProgressRecord> {
 public:
  static constexpr const char* SAVE_KEY = "GameProgress";
  /// 3 added tutorialDone; 2 added bestCombo and stars.
  static constexpr int32_t VERSION = 3;

  [[nodiscard]] std::string ServiceKey() const override { return SAVE_KEY; }
  [[nodiscard]] int32_t ServiceSaveVersion() const override { return VERSION; }

  /// The level's bests, or null when it was never won (or no record is loaded).
  const LevelProgress* Find(std::string_view level) const;
  bool IsWon(std::string_view level) const;
  /// Every level won, in the order first won; empty when no record is loaded.
  std::vector<LevelProgress> levels() const { return state ? state->levels : std::vector<LevelProgress>{}; }

  /// The first level's lesson was finished (or skipped); false when no record is loaded.
  bool tutorialDone() const { return state && state->tutorialDone; }
  /// Marks the lesson done and saves at once (a first play that ended in a kill shows it again).
  void SetTutorialDone();

  /// Merges a win into the level's bests and marks the block dirty.
  RunComparison RecordWin(const LevelRun& run);
  /// Forgets every level, and that the lesson was done.
  void Reset();

  platform::Event<> Changed;

  /// Registers the record's form with the process's registry, then starts as the base does.
  void Initialize() override;
  void CreateNewSaveData() override;
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;

  /// The running Core's progress service, or null when no Core runs. Logs nothing.
  static GameProgress* Running();

  static void Reflect(platform::TypeBuilder<GameProgress>& t);

 protected:
  /// Version 1 stored the same entries without bestCombo and stars: they read as 0, and a level
  /// won then keeps the one star every win earns until it is won again. Versions 1 and 2 had no
  /// tutorialDone: a player with a level won knows the gestures, one with none sees the lesson.
  std::unique_ptr<ProgressRecord> HandleUpgrade(const SaveDataWrapper& loaded) override;
};

}  // namespace velmora::game
