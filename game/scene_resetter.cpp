#include "game/scene_resetter.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/level_chapters.h"
#include "platform/registry/type_registry.h"
#include "util/random/random_extensions.h"

namespace velmora::game {

std::vector<int> SceneResetter::usedScenes_;

namespace {

std::vector<int> NotUsed(const std::vector<int>& levels, const std::vector<int>& used) {
  std::vector<int> available;
  for (const int i : levels)
    if (std::find(used.begin(), used.end(), i) == used.end()) available.push_back(i);
  return available;
}

}  // namespace

void SceneResetter::ResetScene() {
  // The level being played counts as played, however it was opened: the loader's first level
  // (or one chosen from the menu) was never chosen here and would otherwise come straight back.
  const int current = engine::SceneManager::GetActiveScene().buildIndex();
  if (current >= 1 && current < engine::SceneManager::sceneCountInBuildSettings() &&
      std::find(usedScenes_.begin(), usedScenes_.end(), current) == usedScenes_.end())
    usedScenes_.push_back(current);
  const std::vector<ChapterInBuild> chapters = ChaptersOfTheBuild();
  if (chapters.empty()) {
    // Only the loader is in the build: there is no level to go to.
    engine::Debug::LogError("SceneResetter: the build holds no level scene");
    return;
  }
  // The current chapter is the one of the level being played (a level opened from the menu
  // moves the player there); when its levels are used up the next chapter follows, and after the
  // last the earlier ones that still hold a level not played, so that every level comes once
  // before any repeats.
  std::size_t from = 0;
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    const std::vector<int>& levels = chapters[c].levels;
    if (std::find(levels.begin(), levels.end(), current) != levels.end()) from = c;
  }
  std::vector<int> available;
  for (std::size_t k = 0; k < chapters.size() && available.empty(); ++k)
    available = NotUsed(chapters[(from + k) % chapters.size()].levels, usedScenes_);
  if (available.empty()) {
    // A full cycle: a new one, from the first chapter.
    usedScenes_.clear();
    available = chapters.front().levels;
  }
  const int next = RandomExtensions::GetRandom(available);
  usedScenes_.push_back(next);
  engine::SceneManager::LoadScene(next);
}

void SceneResetter::Reflect(platform::TypeBuilder<SceneResetter>& t) {
  t.Base<engine::Behaviour>().Method("ResetScene", &SceneResetter::ResetScene);
}

}  // namespace velmora::game
