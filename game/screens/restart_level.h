#pragma once
// The level being played, loaded again from its file: every object fresh, the run's list of
// played levels unchanged (the level already counts as played). Takes effect at the end of the
// frame.

#include <string>

namespace velmora::game {

void RestartLevel();

/// The active scene's file name without extension ("level_3"): the key of its progress.
std::string ActiveLevelKey();
/// The same for build index `buildIndex` (empty when out of range).
std::string LevelKey(int buildIndex);

}  // namespace velmora::game
