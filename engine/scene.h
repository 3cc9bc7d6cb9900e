#pragma once
// Scene: a set of game objects loaded together, and SceneManager: loading scenes by build index
// from content/build.json. One scene is active at a time; objects marked DontDestroyOnLoad live
// in a separate survivors' scene ("DontDestroyOnLoad", build index -1) and are kept across loads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine {

class GameObject;
class Runtime;

class Scene {
 public:
  const std::string& name() const { return name_; }
  /// Index in the build list; -1 for scenes made in code and for the survivors' scene.
  int buildIndex() const { return buildIndex_; }
  /// Content path relative to the content root ("scenes/loader.json"), empty for code scenes.
  const std::string& path() const { return path_; }
  /// Root objects in creation order (objects being destroyed at the end of the frame included).
  std::vector<GameObject*> GetRootGameObjects() const;
  std::size_t rootCount() const;
  /// Every object of the scene, roots and children, in creation order.
  std::vector<GameObject*> objects() const;

  ~Scene();

 private:
  friend class Runtime;
  friend class GameObject;
  friend std::unique_ptr<Scene> NewScene(std::string, int, std::string);
  friend GameObject& NewGameObject(Runtime&, Scene&, std::string, bool);
  Scene(std::string name, int buildIndex, std::string path);
  std::string name_;
  int buildIndex_;
  std::string path_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

/// Scene loading on the current runtime.
class SceneManager {
 public:
  /// Requests scene `buildIndex` of the build list. The change happens at the end of the current
  /// frame (after deferred destroys): every object of the active scene is destroyed (OnDisable,
  /// OnDestroy), the new scene is loaded (Awake, OnEnable at once; Start in the next frame) and
  /// becomes active; survivors stay. A later request in the same frame replaces an earlier one.
  /// An index outside the build list logs an error and changes nothing.
  static void LoadScene(int buildIndex);
  /// The same by scene name (the file name without extension, or the "name" in the file).
  static void LoadScene(std::string_view name);
  /// Number of scenes in the build list.
  static int sceneCountInBuildSettings();
  static Scene& GetActiveScene();
};

}  // namespace velmora::engine
