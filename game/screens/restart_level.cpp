/*
 * Reloads the active scene by its build index and derives progress keys from scene file names, so
 * that a running level and its menu row lead to the same key.
 */
#include "game/screens/restart_level.h"

#include <filesystem>

#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace velmora::game {

void RestartLevel() {
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex());
}

std::string ActiveLevelKey() {
  return std::filesystem::path(engine::SceneManager::GetActiveScene().path()).stem().string();
}

std::string LevelKey(int buildIndex) {
  const std::string path = engine::Runtime::Get().content().scenePath(buildIndex);
  // "scenes/level_3.scene" gives "level_3"; an empty path gives an empty key.
  return path.empty() ? std::string() : std::filesystem::path(path).stem().string();
}

}  // namespace velmora::game
