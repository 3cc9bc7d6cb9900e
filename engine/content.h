#pragma once
// Content: the JSON files under content/ -- the build list, scenes, object templates,
// configuration assets and physics layers -- loaded and checked through the type registry.
//
// File forms (paths are relative to the content root, with '/'):
//   build.json            { "scenes": ["scenes/loader.json", "scenes/game.json"] }
//   physics_layers.json   see layers.h
//   a scene               { "name": "Loader", "objects": [ <object>, ... ] }
//   a scene that extends  { "name": "Level 2", "extends": "scenes/rig/level_rig.json",
//   another                 "overrides": { "<object path>": <override>, ... },
//                           "objects": [ <object>, ... ] }
//                         the base's objects (its own "extends" merged first), each override
//                         applied to the one object of that name path ("Canvas/Hint"), then the
//                         scene's objects put where the base's objects list holds { "slot": true }
//                         (after the base's objects when it has no slot). Ids of both files are
//                         one scope. The scene's "name" is its own (default: the file's stem).
//   <override>            { "tag": ..., "layer": ..., "active": ...,
//                           "transform": { "scale": [12, 1, 21] },        // the members given
//                           "components": { "<Type or component id>": { <field>: <value> } },
//                           "children": [ <object>, ... ] }               // added after the base's
//                         fields given replace the base's (a list whole); a template instance in
//                         the base takes no children, and its components by type only
//   a template            <object>   (one root object with its children)
//   an asset              { "type": "Core", "fields": { <field>: <value>, ... } }
//   <object>              { "id": "player", "name": "Player", "tag": "Player", "layer": "Floor",
//                           "active": true,
//                           "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0],
//                                          "scale": [1, 1, 1] },           // rotation: Euler deg
//                           "components": [ { "type": "Spinner", "id": "spin", "enabled": true,
//                                             "fields": { "speed": 90 } } ],
//                           "children": [ <object>, ... ] }
//                         or a template instance:
//                         { "template": "templates/enemy.json", "id": "e1", "name": "Enemy 1",
//                           "transform": {...}, "active": true, "tag": ..., "layer": ...,
//                           "components": { "<Type>": { <field>: <value> } } }
//                         (fields set on the component of that type of the copy's root, over the
//                         template's; their references resolve among the file's ids)
// Every key is optional except a component's "type" and an asset's "type". Ids are unique within
// a file; "layer" is a layer name or number.
// Field values by kind: bool true/false; integers and floats as numbers (integers must be whole
// and in range); string; enum "MemberName" (flags: ["A", "B"]); vectors [x, y(, z(, w))];
// quaternion [x, y, z] Euler degrees or [x, y, z, w]; colour [r, g, b(, a)] or "#RRGGBB(AA)";
// list [ ... ]; record { field: value, ... }; curve { "keys": [...] }; event (content_event.h);
// LayerMask ["Floor", "Bumper"] or a number; references:
//   { "ref": "<id>" }            an object or component of the same file (for a component-typed
//                                field, an object id means that object's component of the type)
//   { "template": "<path>" }     the root of a template file
//   { "asset": "<path>" }        a configuration asset file
//   null                         none
//
// Checks: an unknown type, an unknown (misspelt) key or field, a reference that resolves to
// nothing or to the wrong type, a value of the wrong kind, or a malformed file fails the load
// with ONE error line: "<file>: object '<path>' component '<Type>' field '<name>': <problem>"
// (the parts that apply). Nothing of a failed file is kept or awoken.
// Threads: the main thread. Loaded assets and templates are kept until the Content is destroyed.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers.h"
#include "engine/scene.h"
#include "platform/errors/result.h"

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

class GameObject;
class Object;
class Runtime;
class Scene;
class ScriptableObject;

/// The result of a load: the object, or null and one error line.
template <class T>
struct [[nodiscard]] Loaded {
  T* value = nullptr;
  std::string error;
  explicit operator bool() const { return value != nullptr; }
};

class Content {
 public:
  /// `root` may be empty (no files; code-built assets only).
  Content(platform::TypeRegistry& registry, std::filesystem::path root);
  ~Content();
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  const std::filesystem::path& root() const { return root_; }
  platform::TypeRegistry& registry() const { return registry_; }
  /// Whether a content path names a file inside the root once "." and ".." are resolved. Paths
  /// that leave it (`../../etc/passwd`, an absolute path) are never opened.
  [[nodiscard]] bool Contains(std::string_view path) const;
  /// Files nest at most this many brackets deep; deeper ones fail to load.
  static constexpr int kMaxContentDepth = 256;
  /// Templates nest inside one another (a template holding an instance of one holding ...) at
  /// most this many deep; deeper ones fail to load. The loader recurses per template and each
  /// keeps a whole copy of the ones below it. Real content nests two or three.
  static constexpr std::size_t kMaxTemplateDepth = 16;
  /// One file (a scene or a template) builds at most this many objects, each template instance
  /// counted with all of its objects; more fail the file. Real levels have a few hundred.
  static constexpr std::size_t kMaxObjectsPerFile = 20'000;
  /// Scenes extend one another ("extends") at most this many deep (a level on a chapter's rig
  /// on the level rig is three).
  static constexpr std::size_t kMaxExtendsDepth = 16;

  // ---- Build list ----
  /// Reads build.json and physics_layers.json (when present). Fails with the error line on a
  /// missing content folder, a malformed file or a listed scene that does not exist. Called by the
  /// runtime's constructor.
  platform::Result<void> LoadSettings();
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  /// Scene path of a build index ("scenes/loader.json"); empty when out of range.
  std::string scenePath(int buildIndex) const;
  /// Build index of a scene by name (file stem) or path; -1 when not listed.
  int FindScene(std::string_view nameOrPath) const;

  const PhysicsLayers& layers() const { return layers_; }
  PhysicsLayers& layers() { return layers_; }

  // ---- Assets and templates (loaded once, then cached by path) ----
  Loaded<ScriptableObject> LoadAsset(std::string_view path);
  /// The asset of that path as T; logs the error line and returns null on failure or when the
  /// asset is not a T.
  template <class T>
  T* Asset(std::string_view path) {
    Loaded<ScriptableObject> r = LoadAsset(path);
    T* t = r.value ? dynamic_cast<T*>(r.value) : nullptr;
    if (!t) ReportAssetFailure(path, r.error);
    return t;
  }
  /// The root of a template file (inactive, never awoken; copy it with Instantiate). Needs the
  /// running Runtime (its objects belong to it).
  Loaded<GameObject> LoadTemplate(std::string_view path);

  // ---- Reloading (a file saved while the game runs) ----
  /// Reads an asset file again into the cached asset, in place: the same object (every holder
  /// sees the change) takes the new file's field values. The error line, or empty; on an error the
  /// cached asset keeps its last good values. An asset not loaded yet is loaded.
  std::string ReloadAsset(std::string_view path);
  /// Builds template `path` again and, when it is sound, forgets every cached template, so that
  /// the next scene built takes all of them from their files (templates refer to one another). The
  /// error line, or empty; on an error the cache is left as it was. Forgotten templates stay alive
  /// until the Content goes, for fields that still refer to them.
  std::string ReloadTemplates(std::string_view path);

  /// The scenes the scene file `path` extends, nearest first (empty when it extends none); the
  /// error line when a file of the chain cannot be read or the chain loops.
  platform::Result<std::vector<std::string>> SceneBases(std::string_view path) const;

  // ---- Checking ----
  /// Loads a scene, template or asset file to check it; the error line, or empty when the file is
  /// sound. No scene object is kept or awoken; sound assets and templates it loaded stay cached.
  std::string CheckFile(std::string_view path);
  /// CheckFile for every scene of the build list, every .json under templates/, assets/ and
  /// resources/; the error lines (empty when all are sound).
  std::vector<std::string> CheckAll();

  /// Reads a file under the root: its text, or the reason (the words of an error line after the
  /// path: "the file does not exist", "the path leaves the content folder ...", "the file cannot
  /// be read: ..." with what the system said, a size over kMaxFileBytes, a FIFO). Links are
  /// followed where they stay under the root or the root's own entry they go through; a FIFO or
  /// device is refused without waiting on it.
  platform::Result<std::string> ReadText(std::string_view path) const;
  /// The largest content file read, in bytes: real files are tens of KB, and a file far larger
  /// would cost many times its size in memory once parsed.
  static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

  /// A built scene whose objects are not awake yet (the runtime adopts and wakes it).
  struct SceneObjects {
    std::unique_ptr<Scene> scene;
    std::vector<GameObject*> roots;
  };
  /// Parses and builds a scene's objects without awaking them (used by the runtime).
  platform::Result<std::unique_ptr<SceneObjects>> BuildScene(Runtime& runtime,
                                                             std::string_view path);

 private:
  void ReportAssetFailure(std::string_view path, const std::string& error);
  void WakeAssets(const std::vector<ScriptableObject*>& assets);
  struct Store;
  platform::TypeRegistry& registry_;
  std::filesystem::path root_;
  std::vector<std::string> scenes_;
  PhysicsLayers layers_;
  std::unique_ptr<Store> store_;
};

}  // namespace velmora::engine
