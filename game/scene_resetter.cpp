#include "game/scene_resetter.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "platform/registry/type_registry.h"
#include "util/random/random_extensions.h"

namespace velmora::game {

std::vector<int> SceneResetter::usedScenes_;

namespace {

std::vector<int> AvailableLevels(const std::vector<int>& used) {
  std::vector<int> available;
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  for (int i = 1; i < count; ++i)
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
  std::vector<int> available = AvailableLevels(usedScenes_);
  if (available.empty()) {
    usedScenes_.clear();
    available = AvailableLevels(usedScenes_);
  }
  if (available.empty()) {
    // Only the loader is in the build: there is no level to go to.
    engine::Debug::LogError("SceneResetter: the build holds no level scene");
    return;
  }
  const int next = RandomExtensions::GetRandom(available);
  usedScenes_.push_back(next);
  engine::SceneManager::LoadScene(next);
}

void SceneResetter::Reflect(platform::TypeBuilder<SceneResetter>& t) {
  t.Base<engine::Behaviour>().Method("ResetScene", &SceneResetter::ResetScene);
}

}  // namespace velmora::game
