/*
 * Keeps a scene's objects in creation order and hands out raw pointers to them in freshly built
 * vectors, which don't follow later changes to the scene. The SceneManager calls hold no state and
 * forward to the current runtime. LoadScene only files a request, so the old scene is still active
 * when it returns.
 */
#include "engine/scene.h"

#include "engine/content.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace velmora::engine {

std::unique_ptr<Scene> NewScene(std::string name, int buildIndex, std::string path) {
  // Plain new, because the constructor is private and std::make_unique is not a friend.
  return std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, std::move(path)));
}

Scene::Scene(std::string name, int buildIndex, std::string path)
    : name_(std::move(name)), buildIndex_(buildIndex), path_(std::move(path)) {}

// Defined here because deleting the owned objects needs the complete GameObject type, which the
// header only forward-declares.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_)
    if (!go->destroyed_ && !go->transform().parent()) out.push_back(go.get());
  return out;
}

std::size_t Scene::rootCount() const {
  return GetRootGameObjects().size();
}

std::vector<GameObject*> Scene::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& go : objects_)
    if (!go->destroyed_) out.push_back(go.get());
  return out;
}

void SceneManager::LoadScene(int buildIndex) {
  Runtime::Get().RequestScene(buildIndex);
}

void SceneManager::LoadScene(std::string_view name) {
  Runtime& rt = Runtime::Get();
  int index = rt.content().FindScene(name);
  // An unknown name stops here, so a scene request made earlier stays in place.
  if (index < 0) {
    Debug::LogError("Scene '" + std::string(name) +
                    "' couldn't be loaded because it is not in the build list");
    return;
  }
  rt.RequestScene(index);
}

int SceneManager::sceneCountInBuildSettings() {
  return Runtime::Get().content().sceneCount();
}

Scene& SceneManager::GetActiveScene() {
  return Runtime::Get().activeScene();
}

}  // namespace velmora::engine
