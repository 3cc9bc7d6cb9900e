// Scenes that extend another ("extends", "overrides" and the base's slot): what the built scene
// holds, in which order, and every fault of the form failing the load with one line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// One component with the value kinds an override treats differently: plain values, a single
// reference and a list of references. The tests read these members directly after a load to see
// which file's value won.
class Marker : public Behaviour {
 public:
  int count = 0;
  std::string label;
  Handle<GameObject> other;
  std::vector<Handle<GameObject>> hidden;
  // The strings are the keys scene files use under "fields" and in overrides. A key that is not
  // listed here, such as "lable", fails the load as an unknown field.
  static void Reflect(platform::TypeBuilder<Marker>& t) {
    t.Base<Behaviour>()
        .Field("count", &Marker::count)
        .Field("label", &Marker::label)
        .Field("other", &Marker::other)
        .Field("hidden", &Marker::hidden);
  }
};

// Registered but put on no object in these scenes. An override that names it therefore gets past
// the type lookup and fails because the object lacks the component, which is a different fault
// from an unknown type.
class Spare : public Behaviour {};

// Handed to TestWorld through registerTypes, so the names exist before a scene is read. When
// BeginAssembly gives nothing, the function returns and registers no types. Spare has no Reflect
// of its own, so its base is stated here.
void RegisterExtendsTestTypes(platform::TypeRegistry& r) {
  auto a = r.BeginAssembly("velmora.engine.extendstest");
  if (!a) return;
  a->Type<Marker>("Marker");
  a->Type<Spare>("Spare").Base<Behaviour>();
}

// Owns a content folder on disk for the length of a test. The tests declare it before the
// TestWorld, so it is destroyed after the world and the files outlive the code that reads them.
class ContentDir {
 public:
  // The process id keeps parallel test processes apart, and the counter keeps several folders of
  // one process apart, as in the fault test, which makes a new one per case.
  ContentDir() {
    root_ = std::filesystem::temp_directory_path() /
            ("velmora_extends_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    // Process ids are reused, so a run that died before its destructor could have left files under
    // this same name. Clearing them first stops old scenes from mixing with new ones.
    std::filesystem::remove_all(root_);
  }
  ~ContentDir() { std::filesystem::remove_all(root_); }
  // Creates the parent folders as needed and replaces a file that is already there; the fault test
  // relies on this to swap the rig. The stream is a temporary, so the text is flushed and closed
  // before the call returns.
  void Write(const std::string& path, const std::string& text) const {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::trunc) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path root_;
};

// A rig of the kind a level extends: objects before and after the slot, an object with two
// components of one type, an object with children, a template copy.
void WriteRig(const ContentDir& dir) {
  dir.Write("templates/post.json", R"({"name": "Post", "components": [{"type": "Marker"}]})");
  // The slot is the fourth of six entries, so objects put into it must land between Twins and
  // Canvas. Loop points at the title by id, and its list has a single entry, which lets a test
  // tell replacing (two entries) from appending (three).
  dir.Write("scenes/rig.json", R"({"name": "Rig", "objects": [
    {"name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [12, 1, 20]},
     "components": [{"type": "Marker", "fields": {"count": 1, "label": "floor"}}]},
    {"template": "templates/post.json", "name": "Wall", "transform": {"position": [6, 0, 0]}},
    {"name": "Twins", "components": [{"type": "Marker", "id": "left", "fields": {"count": 1}},
                                     {"type": "Marker", "id": "right", "fields": {"count": 2}}]},
    {"slot": true},
    {"name": "Canvas", "children": [
      {"id": "title", "name": "Title", "components": [{"type": "Marker", "fields": {"label": ""}}]},
      {"name": "Hint", "components": [{"type": "Marker", "fields": {"label": ""}}]}]},
    {"name": "Loop", "components": [{"type": "Marker", "fields": {"hidden": [{"ref": "title"}]}}]}
  ]})");
}

// Keeps the scene's own order, because the position of the slot's objects is exactly what the
// callers compare.
std::vector<std::string> RootNames(const Scene& scene) {
  std::vector<std::string> names;
  for (GameObject* go : scene.GetRootGameObjects()) names.push_back(go->name());
  return names;
}

TEST(ContentExtends, ALevelChangesWhatItNamesAndPutsItsObjectsIntoTheSlot) {
  ContentDir dir;
  WriteRig(dir);
  // The position in this list is the build index: LoadScene(0) is the level and LoadScene(1) the
  // bare rig.
  dir.Write("build.json", R"({"scenes": ["scenes/level.json", "scenes/rig.json"]})");
  // Override keys are object names joined by slashes from the root, as in "Canvas/Title".
  // Components are keyed by type, or by id where the object has two of one type. The refs
  // "target", "title" and "gauge" name objects from both files, so they can resolve only once the
  // two are combined.
  dir.Write("scenes/level.json", R"({"name": "Level", "extends": "scenes/rig.json",
    "overrides": {
      "Floor": {"transform": {"scale": [14, 1, 23]},
                "components": {"Marker": {"count": 5}}},
      "Wall": {"transform": {"position": [7, 0, 0]}, "active": false,
               "components": {"Marker": {"count": 4}}},
      "Twins": {"components": {"right": {"count": 9}}},
      "Canvas/Title": {"components": {"Marker": {"label": "LEVEL 2", "other": {"ref": "target"}}}},
      "Canvas": {"children": [{"id": "gauge", "name": "Gauge"}]},
      "Loop": {"components": {"Marker": {"hidden": [{"ref": "title"}, {"ref": "gauge"}]}}}
    },
    "objects": [{"id": "target", "name": "Target", "transform": {"position": [1, 0, 4]}},
                {"template": "templates/post.json", "name": "Cover"}]})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterExtendsTestTypes}});
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  const Scene& scene = SceneManager::GetActiveScene();
  EXPECT_EQ(scene.name(), "Level");
  EXPECT_EQ(RootNames(scene), (std::vector<std::string>{"Floor", "Wall", "Twins", "Target", "Cover",
                                                        "Canvas", "Loop"}))
      << "the level's objects take the slot's place, in their order";

  GameObject* floor = GameObject::Find("Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->transform().localScale(), Vector3(14, 1, 23));
  EXPECT_EQ(floor->transform().localPosition(), Vector3(0, -0.5, 0)) << "members not given stay";
  EXPECT_EQ(floor->GetComponent<Marker>()->count, 5);
  EXPECT_EQ(floor->GetComponent<Marker>()->label, "floor") << "fields not given stay";

  // Taken by root index, where Wall is second, so the checks do not depend on how Find treats an
  // object that the override has made inactive.
  const auto walls = scene.GetRootGameObjects();
  GameObject* wall = walls[1];
  EXPECT_FALSE(wall->activeSelf());
  EXPECT_EQ(wall->transform().localPosition(), Vector3(7, 0, 0));
  EXPECT_EQ(wall->GetComponent<Marker>()->count, 4) << "a template copy's root component";

  // The components come back in file order, "left" then "right". The override names "right" alone,
  // so its count goes from 2 to 9 while the left one keeps 1.
  auto twins = GameObject::Find("Twins")->GetComponents<Marker>();
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(twins[0]->count, 1);
  EXPECT_EQ(twins[1]->count, 9) << "a component named by its id";

  // References cross the two files both ways: the rig's title points at the level's target, the
  // level's list holds the rig's title and the child the level added under the rig's canvas.
  GameObject* title = GameObject::Find("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetComponent<Marker>()->label, "LEVEL 2");
  EXPECT_EQ(title->GetComponent<Marker>()->other.Get(), GameObject::Find("Target"));
  GameObject* canvas = GameObject::Find("Canvas");
  // The rig gives Canvas two children, Title and Hint. "children" in an override appends to them,
  // so Gauge becomes the third, at index 2, and the earlier indexes do not shift.
  ASSERT_EQ(canvas->transform().childCount(), 3u);
  EXPECT_EQ(canvas->transform().GetChild(2).gameObject().name(), "Gauge");
  const auto& hidden = GameObject::Find("Loop")->GetComponent<Marker>()->hidden;
  ASSERT_EQ(hidden.size(), 2u) << "a list is replaced whole";
  EXPECT_EQ(hidden[0].Get(), title);
  EXPECT_EQ(hidden[1].Get(), GameObject::Find("Gauge"));

  // The rig on its own is a scene too: its slot holds nothing.
  ASSERT_TRUE(world.LoadScene(1));
  // Loaded after the level in the same world, so this also shows that applying the overrides left
  // the rig itself unchanged: Floor is 12 by 20 again, not 14 by 23.
  EXPECT_EQ(RootNames(SceneManager::GetActiveScene()),
            (std::vector<std::string>{"Floor", "Wall", "Twins", "Canvas", "Loop"}));
  EXPECT_EQ(GameObject::Find("Floor")->transform().localScale(), Vector3(12, 1, 20));
}

TEST(ContentExtends, AChapterRigBetweenPassesTheSlotOnAndItsChangesUnder) {
  ContentDir dir;
  WriteRig(dir);
  dir.Write("build.json", R"({"scenes": ["scenes/level.json"]})");
  // The chapter's rig fills the level rig's slot with its own objects and a slot of its own.
  dir.Write("scenes/chapter.json", R"({"extends": "scenes/rig.json",
    "overrides": {"Floor": {"components": {"Marker": {"label": "sand"}}}},
    "objects": [{"name": "Palm"}, {"slot": true}, {"name": "Dune"}]})");
  // Dune comes from the chapter and not from the rig, so the level's overrides must be applied to
  // the chapter's finished result. Both files change Floor's Marker, but different fields of it,
  // so the label from one and the count from the other must both survive.
  dir.Write("scenes/level.json", R"({"extends": "scenes/chapter.json",
    "overrides": {"Dune": {"transform": {"position": [0, 1, 0]}},
                  "Floor": {"components": {"Marker": {"count": 3}}}},
    "objects": [{"name": "Target"}]})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterExtendsTestTypes}});
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "level") << "no name: the file's own stem";
  // The rig's slot becomes Palm, slot, Dune; the slot left between them then becomes Target. The
  // rig's own objects stay around the whole group.
  EXPECT_EQ(RootNames(SceneManager::GetActiveScene()),
            (std::vector<std::string>{"Floor", "Wall", "Twins", "Palm", "Target", "Dune", "Canvas",
                                      "Loop"}));
  const Marker* floor = GameObject::Find("Floor")->GetComponent<Marker>();
  EXPECT_EQ(floor->label, "sand");
  EXPECT_EQ(floor->count, 3);
  EXPECT_EQ(GameObject::Find("Dune")->transform().localPosition(), Vector3(0, 1, 0));

  // The bases are listed nearest first, and the scene itself is not among them. A scene that
  // extends nothing is no error: it gives an empty list.
  const auto bases = world.runtime().content().SceneBases("scenes/level.json");
  ASSERT_TRUE(bases) << bases.error();
  EXPECT_EQ(bases.value(), (std::vector<std::string>{"scenes/chapter.json", "scenes/rig.json"}));
  EXPECT_TRUE(world.runtime().content().SceneBases("scenes/rig.json").value().empty());
}

// Each case gets its own folder and world, so nothing read for one case can hide or cause a fault
// in the next.
TEST(ContentExtends, EveryFaultOfTheFormFailsTheLoadWithOneLine) {
  struct Case {
    const char* name;
    std::string level;                  // scenes/level.json
    std::vector<std::string> expected;  // all in the one line
  };
  // The text passed in follows a comma, so it must hold at least one member. Cases that leave out
  // "extends", or point it elsewhere, write the whole file themselves.
  auto level = [](const std::string& rest) {
    return R"({"extends": "scenes/rig.json", )" + rest + "}";
  };
  auto overriding = [&](const std::string& overrides) {
    return level(R"("overrides": {)" + overrides + "}");
  };
  // The odd spellings such as "Titel", "lable" and "rgi" are the faults under test; correcting one
  // would make its case load. The expected parts are fragments, so the wording around them may
  // change, but the object path, the component and the advice to the author must stay.
  const Case cases[] = {
      {"a path of no object",
       overriding(R"("Canvas/Titel": {"active": false})"),
       {"scenes/level.json: object 'Canvas/Titel'", "no object of that path in scenes/rig.json"}},
      {"a path of two objects",
       overriding(R"("Dup": {"active": false})"),
       {"object 'Dup'", "names 2 objects of scenes/rig.json", "names of their own"}},
      {"an unknown key",
       overriding(R"("Floor": {"colour": 1})"),
       {"unknown key 'colour' in an override"}},
      {"a component the object has not",
       overriding(R"("Floor": {"components": {"Spare": {}}})"),
       {"object 'Floor' component 'Spare'", "no component of that type or id"}},
      {"a type of two components",
       overriding(R"("Twins": {"components": {"Marker": {"count": 1}}})"),
       {"component 'Marker'", "2 components of that type", "by its \"id\""}},
      {"children of a template copy",
       overriding(R"("Wall": {"children": [{"name": "Brick"}]})"),
       {"object 'Wall'", "copy of \"templates/post.json\"", "its children are the template's"}},
      {"a component a template copy has not",
       overriding(R"("Wall": {"components": {"Spare": {}}})"),
       {"object 'Wall' component 'Spare'", "the template's root has no component"}},
      {"a misspelt field",
       overriding(R"("Canvas/Title": {"components": {"Marker": {"lable": "x"}}})"),
       {"scenes/level.json: object 'Canvas/Title' component 'Marker' field 'lable'",
        "unknown field"}},
      {"a field of the wrong kind",
       overriding(R"("Floor": {"components": {"Marker": {"count": "many"}}})"),
       {"field 'count'", "expected"}},
      {"an id the rig holds already",
       level(R"("objects": [{"id": "title", "name": "Second Title"}])"),
       {"the id 'title' is used twice"}},
      {"a base that does not exist",
       R"({"extends": "scenes/rgi.json"})",
       {"scenes/level.json: in the scene it extends: scenes/rgi.json: the file does not exist"}},
      {"a base outside the content",
       R"({"extends": "../rig.json"})",
       {"leaves the content folder"}},
      {"a scene that extends itself",
       R"({"extends": "scenes/level.json"})",
       {"the scene extends itself (through scenes/level.json)"}},
      {"a loop through another scene",
       R"({"extends": "scenes/loop.json"})",
       {"scenes/loop.json: the scene extends itself (through scenes/level.json)"}},
      {"overrides with nothing to extend",
       R"({"objects": [], "overrides": {"Floor": {"active": false}}})",
       {"\"overrides\" change the scene named by \"extends\", and there is none"}},
      {"a base with two slots", R"({"extends": "scenes/two_slots.json"})", {"more than one slot"}},
      {"a slot written wrong", level(R"("objects": [{"slot": "here"}])"), {"{ \"slot\": true }"}},
      {"extends not a path", R"({"extends": 3})", {"\"extends\" must be the path of a scene"}},
      {"overrides not a map", level(R"("overrides": [])"), {"\"overrides\" maps object paths"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentDir dir;
    WriteRig(dir);
    // Replaces the rig from WriteRig, whose template is still needed for Wall. Here the Twins have
    // no ids, so their type alone is ambiguous, and two roots share the name Dup, so a path can
    // match two objects.
    dir.Write("scenes/rig.json", R"({"objects": [
      {"name": "Floor", "components": [{"type": "Marker"}]},
      {"template": "templates/post.json", "name": "Wall"},
      {"name": "Twins", "components": [{"type": "Marker"}, {"type": "Marker"}]},
      {"name": "Dup"}, {"name": "Dup"}, {"slot": true},
      {"name": "Canvas", "children": [{"id": "title", "name": "Title",
                                       "components": [{"type": "Marker"}]}]}]})");
    // Closes a ring of two files when the level extends it: level to loop and back to level. In
    // the other cases nothing refers to this file, so it does no harm there.
    dir.Write("scenes/loop.json", R"({"extends": "scenes/level.json"})");
    dir.Write("scenes/two_slots.json", R"({"objects": [{"slot": true}, {"slot": true}]})");
    dir.Write("scenes/level.json", c.level);
    dir.Write("build.json", R"({"scenes": ["scenes/level.json"]})");
    testing::TestWorld world(
        {.contentRoot = dir.root(), .registerTypes = {&RegisterExtendsTestTypes}});
    // CheckFile answers with the fault as text, and an empty string means the file has none.
    const std::string line = world.runtime().content().CheckFile("scenes/level.json");
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    for (const std::string& part : c.expected)
      EXPECT_NE(line.find(part), std::string::npos) << line;
    EXPECT_FALSE(world.LoadScene(0)) << "the game refuses what the checker refuses";
  }
}

// Scene number i has exactly i bases below it, so the two highest scenes sit on either side of the
// limit.
TEST(ContentExtends, ChainsDeeperThanTheLimitFailWithoutRecursingOn) {
  ContentDir dir;
  dir.Write("scenes/s0.json", R"({"objects": [{"name": "Root"}]})");
  const int deepest = static_cast<int>(Content::kMaxExtendsDepth) + 1;
  for (int i = 1; i <= deepest; ++i) {
    dir.Write("scenes/s" + std::to_string(i) + ".json",
              R"({"extends": "scenes/s)" + std::to_string(i - 1) + R"(.json"})");
  }
  // Only the bottom scene is in the build list. The others are reached by path, so the chain that
  // is too deep is met in the calls below and not at startup.
  dir.Write("build.json", R"({"scenes": ["scenes/s0.json"]})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterExtendsTestTypes}});
  Content& content = world.runtime().content();
  const std::string top = "scenes/s" + std::to_string(deepest) + ".json";
  // The 16 is written out here while the chain's length follows kMaxExtendsDepth, so changing the
  // constant means changing this text too.
  EXPECT_NE(content.CheckFile(top).find("deeper than 16"), std::string::npos)
      << content.CheckFile(top);
  // A chain that is too deep is an error here as well, not a list cut off at the limit.
  EXPECT_FALSE(content.SceneBases(top));
  // One step lower the chain has exactly kMaxExtendsDepth bases, which is still allowed: the limit
  // is inclusive.
  const std::string within = "scenes/s" + std::to_string(deepest - 1) + ".json";
  EXPECT_EQ(content.CheckFile(within), "");
  EXPECT_EQ(content.SceneBases(within).value().size(), Content::kMaxExtendsDepth);
}

}  // namespace
}  // namespace velmora::engine
