/*
 * Holds a built level scene to what the rig promises: goals, one player and one blade, a target to
 * cut, an arena whose floor, walls and navigation area agree, and a title. CheckLevels gathers the
 * scene paths and passes each to CheckLevel, which skips scenes that do not extend the rig, builds
 * the others and runs a LevelCheck over their objects. The floor is measured first, because
 * actors, walls and navigation are compared with it. Faults are collected as text lines that start
 * with the scene's path, so one run can report several.
 */
#include "tools/content/level_contract.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include "engine/content.h"
#include "engine/game_object.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui/text.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/progress/level_goals.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::content_check {

namespace {

// The arena's pieces are laid out to the centimetre; a rounding of the author's numbers is not a
// gap the blade could fly through.
constexpr float kTolerance = 0.05f;

// Prints up to six significant digits without trailing zeros, so 12.50 reads "12.5" in a fault
// line.
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// A box on the ground plane, world x and z.
struct Area {
  float minX, maxX, minZ, maxZ;
  bool Holds(const engine::Vector3& p) const {
    // The edges count as inside, and height plays no part.
    return p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ;
  }
  std::string Text() const {
    return "x " + Number(minX) + ".." + Number(maxX) + ", z " + Number(minZ) + ".." + Number(maxZ);
  }
};

// Centre x 10 with size x 20 gives 0..20. A negative size would swap the edges and Holds would
// reject every point.
Area AreaOf(engine::Vector3 center, engine::Vector3 size) {
  return {center.x - size.x / 2, center.x + size.x / 2, center.z - size.z / 2,
          center.z + size.z / 2};
}

// Rig objects are laid out without rotation, so a collider's box is its centre and size scaled.
Area BoxArea(const engine::GameObject& object) {
  // The object must have a BoxCollider, as the pointer is used unchecked; Floor and Arena test for
  // it first.
  const auto* box = object.GetComponent<engine::BoxCollider>();
  const engine::Vector3 scale = object.transform().lossyScale();
  const engine::Vector3 center = object.transform().TransformPoint(box->center());
  // A mirrored object has a negative scale; abs keeps min below max, so size 1 at scale -20 still
  // spans 20.
  return AreaOf(center, box->size() * glm::abs(scale));
}

bool Near(float a, float b) {
  return std::abs(a - b) <= kTolerance;
}

// An object's own flag is not enough: an inactive ancestor switches it off as well.
bool ActiveInTree(const engine::GameObject& object) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (!t->gameObject().activeSelf()) return false;
  return true;
}

// Keeps a reference to the caller's roots, so the built scene must outlive the check. Run moves
// the faults out, so each check is meant for one run.
class LevelCheck {
 public:
  LevelCheck(std::string path, const std::vector<engine::GameObject*>& roots)
      : path_(std::move(path)), roots_(roots) {
    // Walks the trees depth first with an explicit stack. Pushing in reverse makes the pops come
    // in scene order: roots A (with children B and C) and D end up in all_ as A, B, C, D.
    std::vector<engine::GameObject*> open(roots.rbegin(), roots.rend());
    while (!open.empty()) {
      engine::GameObject* go = open.back();
      open.pop_back();
      all_.push_back(go);
      const auto& children = go->transform().children();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        open.push_back(&(*it)->gameObject());
    }
  }

  std::vector<std::string> Run() {
    Goals();
    // Null when there is no usable floor; that is one fault already, so the checks that need its
    // area are left out instead of adding more.
    const Area* floor = Floor();
    Actors(floor);
    if (floor) Arena(*floor);
    Title();
    return std::move(faults_);
  }

 private:
  void Fault(const std::string& line) { faults_.push_back(path_ + ": " + line); }

  template <class T>
  std::vector<engine::GameObject*> ActiveWith() const {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* go : all_)
      if (go->GetComponent<T>() && ActiveInTree(*go)) out.push_back(go);
    return out;
  }

  // Looks at top-level objects alone, by exact name, and takes the first match whether or not it
  // is active.
  engine::GameObject* Root(std::string_view name) const {
    for (engine::GameObject* go : roots_)
      if (go->name() == name) return go;
    return nullptr;
  }

  void Goals() {
    const auto loops = ActiveWith<game::Gameloop>();
    if (loops.empty()) return Fault("the level has no active Gameloop (the rig's 'Gameloop')");
    if (loops.size() > 1)
      return Fault("the level has " + std::to_string(loops.size()) + " active Gameloops");
    const auto* goals = loops.front()->GetComponent<game::LevelGoals>();
    if (!goals) return Fault("the level's Gameloop has no LevelGoals beside it");
    // The negated comparison also catches a NaN par time, which parTime <= 0 would let through.
    if (!(goals->parTime > 0) || goals->parThrows <= 0) {
      Fault("the level sets no goals: LevelGoals' parTime and parThrows are " +
            Number(goals->parTime) + " and " + std::to_string(goals->parThrows) +
            " (override 'Gameloop' with the level's own, above 0)");
    }
  }

  const Area* Floor() {
    engine::GameObject* floor = Root("Floor");
    if (!floor || !floor->GetComponent<engine::BoxCollider>()) {
      Fault("the level has no 'Floor' with a BoxCollider (the rig's arena)");
      return nullptr;
    }
    floor_ = BoxArea(*floor);
    // Points into floor_, so it stays valid as long as this LevelCheck does.
    return &*floor_;
  }

  // One of `objects`, inside the floor.
  void One(const std::vector<engine::GameObject*>& objects, const std::string& what,
           const std::string& missing, const Area* floor) {
    if (objects.empty()) return Fault(missing);
    // With several candidates the count is the fault, and none of their positions is checked.
    if (objects.size() > 1)
      return Fault("the level has " + std::to_string(objects.size()) + " " + what + "s");
    Inside(*objects.front(), what, floor);
  }

  void Inside(const engine::GameObject& object, const std::string& what, const Area* floor) {
    if (!floor) return;
    // This tests the object's position, not its extent, so a collider may reach past the edge
    // without a fault.
    const engine::Vector3 p = object.transform().position();
    if (!floor->Holds(p)) {
      Fault(what + " '" + object.name() + "' at x " + Number(p.x) + ", z " + Number(p.z) +
            " lies outside the arena (the floor covers " + floor->Text() + ")");
    }
  }

  void Actors(const Area* floor) {
    std::vector<engine::GameObject*> players;
    // Tag and component are both required; a character without the "Player" tag is not counted as
    // a spawn.
    for (engine::GameObject* go : ActiveWith<game::NonPhysicsCharacter>())
      if (go->tag() == "Player") players.push_back(go);
    One(players, "player",
        "the level has no player spawn (an active object tagged \"Player\" with a "
        "NonPhysicsCharacter: templates/player.json)",
        floor);
    One(ActiveWith<game::Slicer>(), "blade", "the level has no blade (templates/blade.json)",
        floor);
    // Exploding props can carry a Sliceable too, but they do not count: a level with nothing else
    // to slice has no target.
    std::vector<engine::GameObject*> targets;
    for (engine::GameObject* go : ActiveWith<game::Sliceable>())
      if (!game::IsExplodingProp(*go)) targets.push_back(go);
    if (targets.empty())
      Fault("the level has no target to cut (a Sliceable: templates/target.json)");
    for (engine::GameObject* target : targets) Inside(*target, "target", floor);
  }

  void Arena(const Area& floor) {
    struct Side {
      const char* wall;
      const char* side;
    };
    for (const Side s : {Side{"Wall West", "west"}, Side{"Wall East", "east"},
                         Side{"Wall South", "south"}, Side{"Wall North", "north"}}) {
      engine::GameObject* wall = Root(s.wall);
      if (!wall || !wall->GetComponent<engine::BoxCollider>()) {
        Fault("the level has no '" + std::string(s.wall) +
              "' with a BoxCollider (the rig's arena)");
        // A missing wall costs its own fault, and the remaining sides are still checked.
        continue;
      }
      const Area w = BoxArea(*wall);
      const std::string side = s.side;
      // The wall's inner face must meet the floor's edge, and its length must cover that side. For
      // a floor of x -10..10 and z -8..8, the west wall needs maxX within 0.05 of -10, minZ at
      // most -7.95 and maxZ at least 7.95. A longer wall passes, so corners may overlap.
      const bool closes =
          side == "west" ? Near(w.maxX, floor.minX) && w.minZ <= floor.minZ + kTolerance &&
                               w.maxZ >= floor.maxZ - kTolerance
          : side == "east" ? Near(w.minX, floor.maxX) && w.minZ <= floor.minZ + kTolerance &&
                                 w.maxZ >= floor.maxZ - kTolerance
          : side == "south" ? Near(w.maxZ, floor.minZ) && w.minX <= floor.minX + kTolerance &&
                                  w.maxX >= floor.maxX - kTolerance
                            : Near(w.minZ, floor.maxZ) && w.minX <= floor.minX + kTolerance &&
                                  w.maxX >= floor.maxX - kTolerance;
      if (!closes) {
        Fault("'" + std::string(s.wall) + "' (" + w.Text() + ") does not close the floor's " +
              side + " side (the floor covers " + floor.Text() +
              "): an arena is resized with its walls");
      }
    }
    engine::GameObject* navigation = Root("Navigation");
    const auto* surface = navigation ? navigation->GetComponent<engine::NavMeshSurface>() : nullptr;
    if (!surface) return Fault("the level has no 'Navigation' with a NavMeshSurface (the rig's)");
    // The centre goes through the object's transform, while the size is used as written, without
    // its scale.
    const Area n = AreaOf(navigation->transform().TransformPoint(surface->center), surface->size);
    // Unlike a wall, the area has to match on all four edges; a larger one is a fault too.
    if (!Near(n.minX, floor.minX) || !Near(n.maxX, floor.maxX) || !Near(n.minZ, floor.minZ) ||
        !Near(n.maxZ, floor.maxZ)) {
      Fault("'Navigation' covers " + n.Text() + ", the floor " + floor.Text() +
            ": an arena is resized with its navigation area");
    }
  }

  void Title() {
    engine::GameObject* canvas = Root("Canvas");
    const engine::Text* title = nullptr;
    if (canvas) {
      for (const engine::Transform* child : canvas->transform().children())
        if (child->gameObject().name() == "Level Title")
          title = child->gameObject().GetComponent<engine::Text>();
    }
    // Covers a missing canvas, a missing child and a child without a Text alike, as each leaves
    // title null.
    if (!title) return Fault("the level has no 'Canvas/Level Title' with a Text (the rig's)");
    // An empty text and one made of spaces both give npos here.
    if (title->text.find_first_not_of(' ') == std::string::npos)
      Fault("the level has no title: override 'Canvas/Level Title' with its Text");
  }

  std::string path_;
  const std::vector<engine::GameObject*>& roots_;
  std::vector<engine::GameObject*> all_;
  std::optional<Area> floor_;
  std::vector<std::string> faults_;
};

// If the bases cannot be read the answer is false, and CheckLevel then returns no faults for that
// scene.
bool ExtendsRig(const engine::Content& content, std::string_view path) {
  const auto bases = content.SceneBases(path);
  return bases &&
         std::find(bases.value().begin(), bases.value().end(), kLevelRig) != bases.value().end();
}

}  // namespace

std::vector<std::string> CheckLevel(engine::Runtime& runtime, std::string_view path) {
  engine::Content& content = runtime.content();
  if (!ExtendsRig(content, path)) return {};
  auto built = content.BuildScene(runtime, path);
  // A scene that fails to build yields the loader's error unchanged as its one line, which lets a
  // caller match it against the loader's own report.
  if (!built) return {built.error()};
  return LevelCheck(std::string(path), built.value()->roots).Run();
}

std::vector<std::string> CheckLevels(engine::Runtime& runtime) {
  engine::Content& content = runtime.content();
  // The set merges the build list with the files found on disk, so a scene in both is checked
  // once, and it fixes the order of the report by path.
  std::set<std::string> scenes;
  for (int i = 0; i < content.sceneCount(); ++i) scenes.insert(content.scenePath(i));
  std::error_code ec;
  const std::filesystem::path folder = content.root() / "scenes";
  // The error code replaces exceptions: if the scenes folder is missing, the loop ends at once and
  // the build list's scenes are still checked.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    // The path is made relative to the content root with forward slashes, so that it can equal a
    // build-list entry in the set.
    if (it->path().extension() == ".json")
      scenes.insert(it->path().lexically_relative(content.root()).generic_string());
  }
  std::vector<std::string> faults;
  for (const std::string& scene : scenes) {
    std::vector<std::string> found = CheckLevel(runtime, scene);
    faults.insert(faults.end(), found.begin(), found.end());
  }
  return faults;
}

}  // namespace velmora::content_check
