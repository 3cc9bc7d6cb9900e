/*
 * Merges won runs into per-level bests kept in the save record `state`, and tells listeners
 * through Changed. RecordWin, SetTutorialDone and Reset share one order: change the record, mark
 * it dirty, save through Core, then raise the event. Creating or loading a block runs the base's
 * part first and raises Changed afterwards, so listeners read the new record. HandleUpgrade turns
 * an older block into the current form.
 */
#include "game/progress/game_progress.h"

#include <algorithm>

#include "core/core.h"
#include "game/progress/register_progress_types.h"
#include "game/progress/running_service.h"
#include "persistence/serialization_utility.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ProgressSettings::Reflect(platform::TypeBuilder<ProgressSettings>&) {}

const LevelProgress* GameProgress::Find(std::string_view level) const {
  return state ? state->Find(level) : nullptr;
}

bool GameProgress::IsWon(std::string_view level) const {
  const LevelProgress* p = Find(level);
  return p && p->won;
}

RunComparison GameProgress::RecordWin(const LevelRun& run) {
  RunComparison result;
  if (!state) return result;
  LevelProgress* entry = state->Find(run.level);
  if (!entry) {
    state->levels.push_back(LevelProgress{.level = run.level});
    // This pointer refers into the vector, so nothing may be added to `levels` while `entry` is
    // still in use.
    entry = &state->levels.back();
  }
  result.before = *entry;
  result.firstWin = !entry->won;
  // A first win is copied outright: a fresh entry holds 0 for time and throws, and std::min
  // against 0 would keep that 0 as the best for good.
  if (result.firstWin) {
    entry->won = true;
    entry->bestTime = run.time;
    entry->fewestThrows = run.throws;
    entry->bestCombo = run.bestCombo;
    entry->stars = run.stars;
  } else {
    // The flags are worked out before the merge overwrites the bests, and a tie is no improvement.
    // With bests of 30 s and 8 throws, a run of 28 s and 9 throws sets fasterTime only, and the
    // entry becomes 28 s and 8 throws.
    result.fasterTime = run.time < entry->bestTime;
    result.fewerThrows = run.throws < entry->fewestThrows;
    result.longerCombo = run.bestCombo > entry->bestCombo;
    result.moreStars = run.stars > entry->stars;
    entry->bestTime = std::min(entry->bestTime, run.time);
    entry->fewestThrows = std::min(entry->fewestThrows, run.throws);
    entry->bestCombo = std::max(entry->bestCombo, run.bestCombo);
    entry->stars = std::max(entry->stars, run.stars);
  }
  result.after = *entry;
  SetIsDirtySaveData(true);
  // A won level is saved at once: a phone that kills the game right after the victory (or the
  // power going) must not take the win with it. Before the listeners, which cannot then cost it.
  (void)Core::SaveNow();
  Changed.Raise();
  return result;
}

void GameProgress::SetTutorialDone() {
  // A repeated call ends here, without another save or event.
  if (!state || state->tutorialDone) return;
  state->tutorialDone = true;
  SetIsDirtySaveData(true);
  (void)Core::SaveNow();
  Changed.Raise();
}

void GameProgress::Reset() {
  if (!state) return;
  state->levels.clear();
  state->tutorialDone = false;
  SetIsDirtySaveData(true);
  (void)Core::SaveNow();
  Changed.Raise();
}

void GameProgress::Initialize() {
  RegisterProgressRecords(platform::TypeRegistry::Default());
  BaseVelmoraService::Initialize();
}

void GameProgress::CreateNewSaveData() {
  BaseVelmoraService::CreateNewSaveData();
  Changed.Raise();
}

void GameProgress::LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  BaseVelmoraService::LoadSaveDataWrapper(loaded);
  if (state) Changed.Raise();
}

std::unique_ptr<ProgressRecord> GameProgress::HandleUpgrade(const SaveDataWrapper& loaded) {
  if (!loaded.data) return nullptr;
  // The reader keeps the defaults of elements the older form did not have.
  std::optional<ProgressRecord> decoded = SerializationUtility::DeserializeFromBase64<ProgressRecord>(
      *loaded.data, std::nullopt, false, nullptr);
  if (!decoded) return nullptr;
  auto upgraded = std::make_unique<ProgressRecord>(std::move(*decoded));
  for (LevelProgress& level : upgraded->levels) {
    // Raises a won level's 0 stars to 1 and leaves higher counts as they are.
    if (level.won) level.stars = std::max(level.stars, 1);
  }
  // With no levels at all std::any_of gives false, so the lesson is still to come.
  upgraded->tutorialDone = std::any_of(upgraded->levels.begin(), upgraded->levels.end(),
                                       [](const LevelProgress& level) { return level.won; });
  return upgraded;
}

GameProgress* GameProgress::Running() {
  return RunningService<GameProgress>();
}

void GameProgress::Reflect(platform::TypeBuilder<GameProgress>& t) {
  t.Base<BaseVelmoraService<ProgressSettings, ProgressRecord>>();
}

}  // namespace velmora::game
