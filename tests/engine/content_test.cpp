/*
 * Checks how JSON content turns into live objects, and what happens when it cannot. Most tests
 * write a small content folder, start a TestWorld over it with the reflected types registered, and
 * then load scenes, assets or templates by index, path or name. Broken files must leave the
 * running scene alone and give one line that names the place of the fault, the same from the
 * loader and from the checker. The later tests cover scene changes made from inside callbacks,
 * listeners on events and the parsing of physics layers. Boot counts its instances in a static, so
 * a test that uses it must reset that count first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/headless_runner.h"
#include "engine/resources.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// Scene files write the member's name. Slow is the default in Everything, so finding Fast after a
// load proves that the file's value was read.
enum class Mode { Slow, Fast };

// A configuration asset that can refer to another of its own type and to a template, which is
// enough to build a cycle of files. The awoken count is not reflected, so content cannot set it.
class Settings : public ScriptableObject {
 public:
  float speed = 1;
  // A plain pointer that this class does not free. In the good content two assets point at each
  // other, so neither can own the other.
  Settings* next = nullptr;
  Handle<GameObject> prefab;
  int awoken = 0;
  static void Reflect(platform::TypeBuilder<Settings>& t) {
    t.Base<ScriptableObject>()
        .Field("speed", &Settings::speed)
        .Field("next", &Settings::next)
        .Field("prefab", &Settings::prefab);
  }

 protected:
  void Awake() override { ++awoken; }
};

// A valid asset with no relation to Settings, used where a reference or a lookup finds a file that
// loads but has the wrong type.
class OtherAsset : public ScriptableObject {};

// A plain record, neither component nor asset. It shows that reflected values nest, and its faults
// are reported with a dotted path such as 'stats.nmae'.
struct Stats {
  int hp = 0;
  std::string name;
};

// Holds a field for each kind of value the tests load. A new kind needs four changes together: the
// member, its line in Reflect, a value in scenes/good.json and a check in the test that loads it.
class Everything : public Behaviour {
 public:
  bool b = false;
  int i = 0;
  // The file gives 9000000000, which does not fit in 32 bits, so a loader that narrowed the value
  // on the way would be caught.
  std::int64_t l = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Mode mode = Mode::Slow;
  Vector2 v2{0};
  Vector3 v3{0};
  Vector4 v4{0};
  Quaternion q{1, 0, 0, 0};
  Color c;
  std::vector<int> list;
  Stats stats;
  std::vector<Stats> statsList;
  AnimationCurve curve;
  ContentEvent<> onHit;
  ContentEvent<int> onScore;
  Handle<GameObject> other;
  Handle<Everything> otherComp;
  Handle<Transform> otherTransform;
  Handle<GameObject> prefab;
  Settings* settings = nullptr;
  LayerMask mask;
  std::vector<Handle<GameObject>> many;

  // These two are left out of Reflect, so a file cannot set them. They change only through Hit and
  // Score, which makes them proof that an event really called its method.
  int hits = 0;
  int scored = 0;
  void Hit() { ++hits; }
  void Score(int n) { scored += n; }

  // The strings are what files must write. Methods need registering as well as fields, because an
  // event in a scene names its method by text, and a name not found, such as "Hiit", fails the
  // load.
  static void Reflect(platform::TypeBuilder<Everything>& t) {
    t.Base<Behaviour>()
        .Field("b", &Everything::b)
        .Field("i", &Everything::i)
        .Field("l", &Everything::l)
        .Field("f", &Everything::f)
        .Field("d", &Everything::d)
        .Field("s", &Everything::s)
        .Field("mode", &Everything::mode)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("q", &Everything::q)
        .Field("c", &Everything::c)
        .Field("list", &Everything::list)
        .Field("stats", &Everything::stats)
        .Field("statsList", &Everything::statsList)
        .Field("curve", &Everything::curve)
        .Field("onHit", &Everything::onHit)
        .Field("onScore", &Everything::onScore)
        .Field("other", &Everything::other)
        .Field("otherComp", &Everything::otherComp)
        .Field("otherTransform", &Everything::otherTransform)
        .Field("prefab", &Everything::prefab)
        .Field("settings", &Everything::settings)
        .Field("mask", &Everything::mask)
        .Field("many", &Everything::many)
        .Method("Hit", &Everything::Hit)
        .Method("Score", &Everything::Score);
  }
};

// The boot pattern: the first one survives scene loads, a later one removes itself in Awake.
class Boot : public Behaviour {
 public:
  // Shared by the whole process and never lowered, so it must be set to 0 before a world that uses
  // Boot is started.
  static inline int created = 0;
  ContentEvent<> onBoot;
  static void Reflect(platform::TypeBuilder<Boot>& t) {
    t.Base<Behaviour>().Field("onBoot", &Boot::onBoot);
  }

 protected:
  // The first instance raises the count to 1 and is kept across loads; the second raises it to 2
  // and destroys its own object. The return matters: without it the object just destroyed would be
  // passed on to DontDestroyOnLoad.
  void Awake() override {
    if (++created > 1) {
      Object::DestroyImmediate(gameObject());
      return;
    }
    Object::DontDestroyOnLoad(gameObject());
  }
  // Raised from Start and not from Awake, so the load has finished and the event's target, which
  // the scene lists after this object, exists.
  void Start() override { onBoot.Invoke(); }
};

class SceneSwitch : public Behaviour {
 public:
  int added = 0;
  // Called by an event that content has bound to this very component. It asks for another scene,
  // adds a component to its own object and then destroys that object, all while the call that
  // reached it is still running.
  void Next() {
    SceneManager::LoadScene(1);
    gameObject().AddComponent<SceneSwitch>();
    Object::Destroy(gameObject());
  }
  static void Reflect(platform::TypeBuilder<SceneSwitch>& t) {
    t.Base<Behaviour>().Method("Next", &SceneSwitch::Next);
  }
};

// The names given here are the ones files use as "type" and the ones error lines print, as in "not
// a member of Mode". OtherAsset has no Reflect of its own, so its base is set here.
void RegisterContentTestTypes(platform::TypeRegistry& r) {
  auto a = r.BeginAssembly("velmora.engine.contenttest");
  if (!a) return;
  a->Enum<Mode>("Mode").Member("Slow", Mode::Slow).Member("Fast", Mode::Fast);
  a->Type<Stats>("Stats").Field("hp", &Stats::hp).Field("name", &Stats::name);
  a->Type<Settings>("Settings");
  a->Type<OtherAsset>("OtherAsset").Base<ScriptableObject>();
  a->Type<Everything>("Everything");
  a->Type<Boot>("Boot");
  a->Type<SceneSwitch>("SceneSwitch");
}

// A scratch content folder that is deleted with the object. It must be declared before the world
// that reads from it, so that it is destroyed last.
class ContentDir {
 public:
  ContentDir() {
    root_ = std::filesystem::temp_directory_path() /
            ("velmora_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    // Removes what an earlier process with the same id may have left behind, so a test sees only
    // the files it wrote.
    std::filesystem::remove_all(root_);
  }
  ~ContentDir() { std::filesystem::remove_all(root_); }
  // Opening the stream for output empties an existing file, so a second call with the same path
  // replaces the text. The tests use this to break one file of the good content, or to feed many
  // bad versions through one path.
  void Write(const std::string& path, const std::string& text) const {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path root_;
};

// A small but complete content folder: two scenes, a template, assets that refer to each other.
void WriteGoodContent(const ContentDir& dir) {
  // The order gives the build indexes used throughout: 0 is the good scene and 1 the second one.
  dir.Write("build.json", R"({"scenes": ["scenes/good.json", "scenes/second.json"]})");
  // Names are bound to numbers here, and the scene then uses the names alone. Bumper is set to
  // ignore itself but still meets Floor.
  dir.Write(
      "physics_layers.json",
      R"({"layers": {"0": "Default", "8": "Floor", "9": "Bumper"}, "ignoreCollisions": [["Bumper", "Bumper"]]})");
  // The root refers to its child by the id "eye". Each copy must end up pointing at its own Eye,
  // which the tests check on a copy placed by a scene and on one made in code.
  dir.Write("templates/enemy.json", R"({
    "name": "Enemy", "tag": "Enemy",
    "components": [{"type": "Everything", "fields": {"other": {"ref": "eye"}, "i": 7}}],
    "children": [{"id": "eye", "name": "Eye", "transform": {"position": [0, 1, 0]}}]
  })");
  // This asset and the next one name each other in "next", so a loader that finished one file
  // before noting it as begun would never end.
  dir.Write("assets/settings.json", R"({"type": "Settings", "fields": {
    "speed": 3, "next": {"asset": "assets/other.json"}, "prefab": {"template": "templates/enemy.json"}}})");
  dir.Write(
      "assets/other.json",
      R"({"type": "Settings", "fields": {"speed": 4, "next": {"asset": "assets/settings.json"}}})");
  dir.Write("assets/not_settings.json", R"({"type": "OtherAsset"})");
  dir.Write("scenes/second.json", R"({"name": "Second", "objects": []})");
  // The values differ from the member defaults wherever a test checks them. The id "everything"
  // names a component and "main" an object, so references are tried through both. The curve's keys
  // are listed in the wrong order of time, and onScore has one call that passes on the event's
  // value and one with a fixed argument.
  dir.Write("scenes/good.json", R"({
    "name": "Good",
    "objects": [
      {"id": "main", "name": "Main", "tag": "Player", "layer": "Floor",
       "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
       "components": [{"type": "Everything", "id": "everything", "fields": {
          "b": true, "i": -5, "l": 9000000000, "f": 1.5, "d": 0.25, "s": "text",
          "mode": "Fast", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
          "q": [0, 0, 0, 1], "c": "#FF000080", "list": [3, 2, 1],
          "stats": {"hp": 10, "name": "boss"}, "statsList": [{"hp": 1}, {"name": "b"}],
          "curve": {"keys": [{"time": 1, "value": 0, "inTangent": -1}, {"time": 0, "value": 1, "outTangent": -1, "inTangent": -1}]},
          "onHit": {"calls": [{"target": {"ref": "everything"}, "method": "Hit"},
                              {"target": {"ref": "sub"}, "method": "SetActive", "argument": false}]},
          "onScore": {"calls": [{"target": {"ref": "everything"}, "method": "Score", "dynamic": true},
                                {"target": {"ref": "everything"}, "method": "Score", "argument": 100}]},
          "other": {"ref": "sub"}, "otherComp": {"ref": "main"}, "otherTransform": {"ref": "sub"},
          "prefab": {"template": "templates/enemy.json"}, "settings": {"asset": "assets/settings.json"},
          "mask": ["Floor", "Bumper"], "many": [{"ref": "main"}, null, {"ref": "sub"}]}}],
       "children": [{"id": "sub", "name": "Sub", "active": true}]},
      {"template": "templates/enemy.json", "name": "Placed Enemy", "transform": {"position": [5, 0, 0]}}
    ]
  })");
}

// Runs the whole good content through one world. The steps build on each other: later counts
// depend on the copy spawned midway and on the log being cleared after an error that is expected.
TEST(Content, LoadsEveryFieldKindAndReference) {
  ContentDir dir;
  WriteGoodContent(dir);
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Good");

  GameObject* main = GameObject::Find("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->tag(), "Player");
  // The file says "Floor", and physics_layers.json gives that name the number 8.
  EXPECT_EQ(main->layer(), 8);
  EXPECT_EQ(main->transform().position(), Vector3(1, 2, 3));
  // A turn of 90 degrees about Y takes forward from +Z to +X. The sine and cosine are not exact,
  // so the difference is held to a small tolerance.
  EXPECT_NEAR(glm::length(main->transform().forward() - Vector3(1, 0, 0)), 0, 1e-5);
  auto* e = main->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->b);
  EXPECT_EQ(e->i, -5);
  EXPECT_EQ(e->l, 9000000000LL);
  EXPECT_EQ(e->f, 1.5f);
  EXPECT_EQ(e->s, "text");
  EXPECT_EQ(e->mode, Mode::Fast);
  EXPECT_EQ(e->v4, Vector4(1, 2, 3, 4));
  // The last two digits of #FF000080 are the alpha: 80 in hexadecimal is 128, so about 0.502 after
  // dividing by 255. The red FF is exactly 1.
  EXPECT_NEAR(e->c.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(e->c.r, 1.0f);
  EXPECT_EQ(e->list, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(e->stats.name, "boss");
  ASSERT_EQ(e->statsList.size(), 2u);
  EXPECT_EQ(e->statsList[1].name, "b");
  // The file lists the key at time 1 before the one at time 0. Once sorted, the curve falls from 1
  // to 0 with a slope of -1 at both ends, which is a straight line, so its middle is 0.5.
  EXPECT_FLOAT_EQ(e->curve.Evaluate(0.5f), 0.5f);  // keys sorted by time on load
  GameObject* sub = GameObject::Find("Sub");
  EXPECT_EQ(e->other.Get(), sub);
  // The file names the object "main", and the field's type picks the component on it. A transform
  // is found from an object's id in the same way.
  EXPECT_EQ(e->otherComp.Get(), e);
  EXPECT_EQ(e->otherTransform.Get(), &sub->transform());
  // Layer names turn into bits: Floor is bit 8 (256) and Bumper bit 9 (512), together 768.
  EXPECT_EQ(e->mask.value, (1u << 8) | (1u << 9));
  // A null in a list of references keeps its place as an empty handle, so the entries after it do
  // not move up.
  ASSERT_EQ(e->many.size(), 3u);
  EXPECT_FALSE(e->many[1]);

  // Assets: loaded once, references between them resolve (even in a cycle), Awake once each.
  ASSERT_NE(e->settings, nullptr);
  EXPECT_EQ(e->settings->speed, 3);
  ASSERT_NE(e->settings->next, nullptr);
  // Two steps along "next" lead back to the same object and not to a second copy of it.
  EXPECT_EQ(e->settings->next->next, e->settings);
  EXPECT_EQ(e->settings->awoken, 1);
  // Asking by path gives the instance the scene already uses. Asking for a file of another type
  // gives null and logs an error.
  EXPECT_EQ(world.runtime().content().Asset<Settings>("assets/settings.json"), e->settings);
  EXPECT_EQ(world.runtime().content().Asset<Settings>("assets/not_settings.json"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogType::Error, "not of the requested type"));
  // That error was expected. It is cleared because the end of this test treats any error still in
  // the log as a failure.
  world.log().Clear();

  // Content-bound events call through the registry, in content order, then code listeners.
  std::vector<int> seen;
  e->onScore.AddListener([&](int n) { seen.push_back(n); });
  e->onScore.Invoke(5);
  // The dynamic call passes on the 5 and the other call its fixed 100, which makes 105. The code
  // listener sees just the 5.
  EXPECT_EQ(e->scored, 105);
  EXPECT_EQ(seen, (std::vector<int>{5}));
  e->onHit.Invoke();
  // One Invoke makes both calls from the file: Hit on this component, and SetActive with false on
  // the object Sub.
  EXPECT_EQ(e->hits, 1);
  EXPECT_FALSE(sub->activeSelf());

  // Templates: an instance placed in the scene and copies made at run time.
  GameObject* placed = GameObject::Find("Placed Enemy");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->transform().position(), Vector3(5, 0, 0));
  ASSERT_TRUE(e->prefab);
  EXPECT_TRUE(e->prefab->isTemplate());
  // The scene and the asset both name templates/enemy.json and share one template object, so a
  // change made to it would be seen through both.
  EXPECT_EQ(e->settings->prefab.Get(), e->prefab.Get());
  GameObject& spawned = Instantiate(*e->prefab);
  auto* se = spawned.GetComponent<Everything>();
  EXPECT_EQ(se->i, 7);
  // The copy's reference leads to its own child, not to the template's Eye, because references
  // inside a template are redirected when it is copied.
  EXPECT_EQ(se->other.Get(), &spawned.transform().GetChild(0).gameObject());
  // The three are Main, the placed enemy and the copy spawned above.
  EXPECT_EQ(FindObjectsOfType<Everything>().size(), 3u);  // the template itself is not in a scene

  EXPECT_TRUE(world.runtime().content().CheckAll().empty());
  // The ignored pair holds for Bumper against itself alone. Floor against Bumper is not listed, so
  // those two still collide.
  EXPECT_FALSE(PhysicsLayers::Current().Collides(9, 9));
  EXPECT_TRUE(PhysicsLayers::Current().Collides(8, 9));
  EXPECT_EQ(LayerMask::NameToLayer("Bumper"), 9);

  // A request by name, without folder or extension. The change of scene takes place during the
  // Step that follows.
  SceneManager::LoadScene("second");
  world.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
  EXPECT_EQ(GameObject::Find("Main"), nullptr);
  for (const std::string& m : world.log().messages(LogType::Error)) ADD_FAILURE() << m;
}

// One world and one good scene serve all the cases, so each case also shows that the failures
// before it left nothing behind.
TEST(Content, EveryFaultFailsTheLoadWithOneLineNamingFileObjectAndField) {
  ContentDir dir;
  WriteGoodContent(dir);
  // Each bad scene changes one thing in an otherwise sound object "Thing".
  auto scene = [](const std::string& thing) {
    // Plain is a sound target for references but has no components from the file, which the
    // missing-component case needs. The text passed in becomes further members of Thing, after a
    // comma, so it cannot be blank.
    return R"({"objects": [{"id": "plain", "name": "Plain"}, {"name": "Thing", )" + thing + "}]}";
  };
  // Wraps the given members as the fields of a single Everything on Thing, so the fault lies in
  // the field and not in the structure around it.
  auto with = [&](const std::string& fields) {
    return scene(R"("components": [{"type": "Everything", "fields": {)" + fields + "}}]");
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expected;  // all must appear in the one line
  };
  // The misspelt names are the faults themselves. Raw strings pass escapes through to the JSON:
  // "spe\need" holds a real line break once parsed, and the expected text has a backslash and an
  // n, as the message must print it. 3000000000 is whole but above the 32-bit maximum of
  // 2147483647.
  const Case cases[] = {
      {"unknown type",
       scene(R"("components": [{"type": "Everythin"}])"),
       {"object 'Thing' component 'Everythin'", "unknown type 'Everythin'"}},
      {"misspelt field",
       with(R"("speeed": 1)"),
       {"component 'Everything' field 'speeed'", "unknown field"}},
      {"dangling reference",
       with(R"("other": {"ref": "nobody"})"),
       {"field 'other'", "'nobody' resolves to nothing"}},
      {"wrong kind", with(R"("f": "fast")"), {"field 'f'", "expected a number, got string"}},
      {"bad enum member",
       with(R"("mode": "Fats")"),
       {"field 'mode'", "'Fats' is not a member of Mode"}},
      {"component missing on the target",
       with(R"("otherComp": {"ref": "plain"})"),
       {"field 'otherComp'", "has no Everything component"}},
      {"integer out of range", with(R"("i": 3000000000)"), {"field 'i'", "out of range"}},
      {"fraction for an integer", with(R"("i": 1.5)"), {"field 'i'", "whole number"}},
      {"nested record field",
       with(R"("stats": {"hp": 1, "nmae": "x"})"),
       {"field 'stats.nmae'", "unknown field 'nmae' of Stats"}},
      {"list element", with(R"("list": [1, "two"])"), {"field 'list[1]'", "expected an integer"}},
      {"missing template",
       with(R"("prefab": {"template": "templates/nope.json"})"),
       {"field 'prefab'", "templates/nope.json: the file does not exist"}},
      {"asset of another type",
       with(R"("settings": {"asset": "assets/not_settings.json"})"),
       {"field 'settings'", "is not a Settings"}},
      {"event method missing",
       with(R"("onHit": {"calls": [{"target": {"ref": "plain"}, "method": "Hiit"}]})"),
       {"field 'onHit.calls[0]'", "GameObject has no method 'Hiit'"}},
      {"event argument of the wrong kind",
       with(
           R"("onHit": {"calls": [{"target": {"ref": "plain"}, "method": "SetActive", "argument": "yes"}]})"),
       {"field 'onHit.calls[0]'", "does not fit bool"}},
      {"unknown layer", scene(R"("layer": "Flor")"), {"object 'Thing'", "unknown layer 'Flor'"}},
      {"unknown object key", scene(R"("colour": 1)"), {"object 'Thing'", "unknown key 'colour'"}},
      {"duplicate id", scene(R"("id": "plain")"), {"object 'Thing'", "'plain' is used twice"}},
      {"vector of the wrong size", with(R"("v3": [1, 2])"), {"field 'v3'", "expected [x, y, z]"}},
      {"malformed file", R"({"objects": [)", {"malformed JSON"}},
      {"objects not a list", R"({"objects": {"name": "Thing"}})", {"\"objects\" must be a list"}},
      {"fields not an object",
       scene(R"("components": [{"type": "Everything", "fields": [1]}])"),
       {"component 'Everything'", "'fields' must be an object"}},
      {"reference with two forms",
       with(R"("other": {"ref": "plain", "asset": "x.json"})"),
       {"field 'other'", "expected a reference"}},
      // Names and keys from the file are written so that the line stays one line.
      {"line break in a field name", with(R"("spe\need": 1)"), {"field 'spe\\need'", "unknown field"}},
      {"control character in a key", scene(R"("col\u0001our": 1)"), {"unknown key 'col\\x01our'"}},
      {"transform component listed",
       scene(R"("components": [{"type": "Transform"}])"),
       {"component 'Transform'", "set it with \"transform\""}},
  };
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  // Loaded first, so that there is a scene to keep when the bad files fail.
  ASSERT_TRUE(world.LoadScene(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses this path, so the loader has to read the file again each time and may not
    // answer from an earlier attempt.
    dir.Write("broken/bad.json", c.text);
    // Without this the check for exactly one logged error would also count the lines of earlier
    // cases.
    world.log().Clear();
    // Loads by path, since the broken file is not in the build list and has no index.
    const platform::Result<void> failed = world.runtime().LoadSceneFileNow("broken/bad.json");
    ASSERT_FALSE(failed);
    const std::string& line = failed.error();
    // A result of 0 means the line starts with the file's path; a path found further in would not
    // pass.
    EXPECT_EQ(line.rfind("broken/bad.json:", 0), 0u) << line;
    for (const std::string& part : c.expected)
      EXPECT_NE(line.find(part), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The fault is logged once, in the same words as the returned error, and the checker gives
    // that line too. A message added to the loader alone would break this.
    EXPECT_EQ(world.log().messages(LogType::Error), std::vector<std::string>{line});
    EXPECT_EQ(world.runtime().content().CheckFile("broken/bad.json"), line);
    // Nothing of the failed file was kept: the good scene is still the active one.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Good");
    EXPECT_EQ(GameObject::Find("Thing"), nullptr);
  }
}

// These files are loaded directly and not through a scene, so the fault must be found in the asset
// or template itself.
TEST(Content, BadAssetsAndTemplatesAreRejectedWhole) {
  ContentDir dir;
  WriteGoodContent(dir);
  dir.Write(
      "assets/bad.json",
      R"({"type": "Settings", "fields": {"speed": 1, "next": {"asset": "assets/missing.json"}}})");
  dir.Write("assets/untyped.json", R"({"fields": {}})");
  dir.Write("assets/component.json", R"({"type": "Everything"})");
  // A template that contains itself would be expanded without end if the loader did not notice
  // that it is already being loaded.
  dir.Write("templates/self.json",
            R"({"name": "Loop", "children": [{"template": "templates/self.json"}]})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  Content& content = world.runtime().content();
  Loaded<ScriptableObject> bad = content.LoadAsset("assets/bad.json");
  EXPECT_FALSE(bad);
  // The line goes from the outside in: the asset asked for, its field, then the file that is
  // missing. An author can see from it which file to edit.
  EXPECT_NE(
      bad.error.find("assets/bad.json: field 'next': assets/missing.json: the file does not exist"),
      std::string::npos)
      << bad.error;
  EXPECT_NE(content.LoadAsset("assets/untyped.json").error.find("needs a \"type\""),
            std::string::npos);
  EXPECT_NE(content.LoadAsset("assets/component.json").error.find("not a configuration asset"),
            std::string::npos);
  EXPECT_NE(content.LoadTemplate("templates/self.json").error.find("instance of itself"),
            std::string::npos);
  // One line for each of the four bad files written above. The good content beside them adds none.
  EXPECT_EQ(content.CheckAll().size(), 4u);
}

// A copy of a template sets fields of its root's components by type: the copy's values win over
// the template's, its references resolve in the scene, and the template and other copies keep
// theirs.
TEST(Content, ATemplateCopySetsFieldsOfItsRootsComponents) {
  ContentDir dir;
  WriteGoodContent(dir);
  // Both copies come from one template, but only Boss sets fields, so Minion shows what an
  // untouched copy looks like. Boss refers to an id of the scene, which the template knows nothing
  // about.
  dir.Write("scenes/second.json", R"({"objects": [
    {"id": "anchor", "name": "Anchor"},
    {"template": "templates/enemy.json", "name": "Boss",
     "components": {"Everything": {"i": 9, "s": "boss", "other": {"ref": "anchor"}}}},
    {"template": "templates/enemy.json", "name": "Minion"}]})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  const platform::Result<void> loaded = world.LoadScene(1);
  ASSERT_TRUE(loaded) << loaded.error();
  const Everything* boss = GameObject::Find("Boss")->GetComponent<Everything>();
  EXPECT_EQ(boss->i, 9);
  EXPECT_EQ(boss->s, "boss");
  EXPECT_EQ(boss->other.Get(), GameObject::Find("Anchor"));
  const Everything* minion = GameObject::Find("Minion")->GetComponent<Everything>();
  // Still the template's 7, so setting 9 on Boss did not write through to the template.
  EXPECT_EQ(minion->i, 7);
  EXPECT_EQ(minion->other.Get()->name(), "Eye") << "the template's own reference, to its copy";
  // Both copies have a child named Eye, so the name alone proves little. The parent shows that it
  // is Minion's own.
  EXPECT_EQ(minion->other.Get()->transform().parent(), &GameObject::Find("Minion")->transform());

  struct Case {
    const char* change;
    const char* expected;
  };
  // Each change is the whole value of "components". The case with "eye" fails because a copy's
  // values are resolved among the ids of the scene file, where the template's inner ids are not
  // visible.
  const Case faults[] = {
      {R"([{"type": "Everything"}])", "'components' of a template copy maps a component type"},
      {R"({"Everythin": {}})", "component 'Everythin': unknown type 'Everythin'"},
      {R"({"Settings": {}})", "component 'Settings': the template's root has no component"},
      {R"({"Everything": {"ii": 1}})", "component 'Everything' field 'ii': unknown field"},
      {R"({"Everything": {"other": {"ref": "eye"}}})", "'eye' resolves to nothing"},
      {R"({"Everything": 3})", "the fields to set must be an object"},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.change);
    // Rewrites the scene for each fault. CheckFile is given the path again and must judge the file
    // as it now stands on disk.
    dir.Write("scenes/second.json", std::string(R"({"objects": [{"template": "templates/enemy.json",
      "name": "Boss", "components": )") +
                                        c.change + "}]}");
    const std::string line = world.runtime().content().CheckFile("scenes/second.json");
    EXPECT_NE(line.find("scenes/second.json: object 'Boss'"), std::string::npos) << line;
    EXPECT_NE(line.find(c.expected), std::string::npos) << line;
  }
}

// Two moments of failure lead to the same exit code: a broken first scene is met when the run
// begins, while a bad build list is already fatal once the world is built.
TEST(Content, BrokenSettingsOrFirstSceneEndTheRunWithExitCodeOne) {
  ContentDir dir;
  WriteGoodContent(dir);
  dir.Write("scenes/good.json",
            R"({"objects": [{"name": "Boot", "components": [{"type": "Nope"}]}]})");
  {
    testing::TestWorld world(
        {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
    // No scene is loaded beforehand; the run loads the first one itself. It ends with 1 in place
    // of running its five frames normally.
    EXPECT_EQ(RunHeadless(world.runtime(), HeadlessOptions{.frames = 5}), 1);
    std::vector<std::string> errors = world.log().messages(LogType::Error);
    // Exactly one line, so the fault is not reported again by the layers that pass it on.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "scenes/good.json: object 'Boot' component 'Nope': unknown type 'Nope'");
  }
  dir.Write("build.json", R"({"scenes": ["scenes/missing.json"]})");
  {
    // No types are registered here, and none are needed: the listed scene does not exist, so there
    // are no components to look up.
    testing::TestWorld world({.contentRoot = dir.root()});
    EXPECT_FALSE(world.runtime().fatalError().empty());
    EXPECT_EQ(RunHeadless(world.runtime(), HeadlessOptions{.frames = 5}), 1);
    EXPECT_NE(world.runtime().fatalError().find("the scene 'scenes/missing.json' does not exist"),
              std::string::npos);
  }
}

// Boot's event reaches SceneSwitch, which asks for the next scene and destroys itself. That scene
// brings a second Boot, which removes itself while the scene is still being loaded.
TEST(Content, EventHandlersMayLoadScenesAndObjectsMayRemoveThemselvesWhileLoading) {
  ContentDir dir;
  dir.Write("build.json", R"({"scenes": ["scenes/first.json", "scenes/next.json"]})");
  dir.Write("scenes/first.json", R"({"objects": [
    {"name": "Boot", "components": [{"type": "Boot", "fields": {
       "onBoot": {"calls": [{"target": {"ref": "switch"}, "method": "Next"}]}}}]},
    {"name": "Switch", "components": [{"type": "SceneSwitch", "id": "switch"}]}]})");
  dir.Write("scenes/next.json", R"({"objects": [
    {"name": "Second Boot", "components": [{"type": "Boot"}]}, {"name": "Level"}]})");
  // The count belongs to the process, so a leftover value would make the first Boot take itself
  // for a later one and vanish.
  Boot::created = 0;
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  ASSERT_TRUE(world.LoadScene(0));
  world.Step();  // Start raises onBoot -> Next: requests scene 1, adds a component, destroys itself
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
  // The first Boot outlived the change of scene and the second is gone. The count of 2 shows that
  // the second one did wake and was not simply skipped.
  EXPECT_NE(GameObject::Find("Boot"), nullptr);
  EXPECT_EQ(GameObject::Find("Second Boot"), nullptr);
  EXPECT_EQ(GameObject::Find("Switch"), nullptr);
  EXPECT_NE(GameObject::Find("Level"), nullptr);
  EXPECT_EQ(Boot::created, 2);
  // Further frames give late effects of the destroyed objects a chance to show. The log must have
  // no lines at all, not merely no errors.
  world.Step(3);
  EXPECT_TRUE(world.log().lines().empty());
}

TEST(Content, LoadingASceneAtOnceFromInsideACallbackIsSafe) {
  ContentDir dir;
  WriteGoodContent(dir);
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  ASSERT_TRUE(world.LoadScene(0));
  // Added from code, so it needs no registration. It writes to its own member after the load has
  // destroyed its object, which works only if the memory is released later than the callback's
  // return.
  struct Now : Behaviour {
    int after = 0;
    void Update() override {
      ASSERT_TRUE(Runtime::Get().LoadSceneNow(1));  // destroys this very behaviour's scene
      after = 1;                                    // its memory is still there until we return
    }
  };
  GameObject::Find("Main")->AddComponent<Now>();
  // The first step runs Update and swaps the scene from inside it; the second runs a frame with
  // the new scene in place.
  world.Step(2);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  EXPECT_EQ(GameObject::Find("Main"), nullptr);
}

// Names are paths below resources/ without the extension: "Tuning/Speed" is read from
// resources/Tuning/Speed.json, and LoadText finds the .txt file.
TEST(Content, ResourcesByName) {
  ContentDir dir;
  WriteGoodContent(dir);
  dir.Write("resources/Tuning/Speed.json", R"({"type": "Settings", "fields": {"speed": 9}})");
  dir.Write("resources/Tuning/Names.txt", "alpha\nbeta\n");
  dir.Write("resources/Arrow.json", R"({"name": "Arrow"})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  Settings* speed = Resources::Load<Settings>("Tuning/Speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->speed, 9);
  // A second load gives the same object, so callers share one instance and see each other's
  // changes to it.
  EXPECT_EQ(Resources::Load<Settings>("Tuning/Speed"), speed);
  EXPECT_EQ(Resources::LoadText("Tuning/Names"), "alpha\nbeta\n");
  // A missing text gives an empty result that the caller can test, while a missing asset, further
  // down, gives null and logs an error with the full path.
  EXPECT_FALSE(Resources::LoadText("Tuning/Missing"));
  EXPECT_TRUE(Resources::Exists("Arrow"));
  GameObject* arrow = Resources::LoadTemplate("Arrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->isTemplate());
  EXPECT_EQ(Resources::Load<Settings>("Nope"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogType::Error, "resources/Nope.json: the file does not exist"));
}

// An owner pointer and a name together identify a listener. A listener added without them cannot
// be removed by that pair, but it is still counted and called.
TEST(Content, CodeListenersHaveAnIdentityForRemoveThenAdd) {
  ContentEvent<int> event;
  int a = 0, b = 0;
  int owner = 0;
  // Three rounds leave one listener, because each round removes what the one before it added; the
  // first finds nothing to remove, which is allowed. One Invoke(2) therefore gives a = 2 and not
  // 6.
  for (int i = 0; i < 3; ++i) {
    event.RemoveListener(&owner, "OnScore");
    event.AddListener([&](int n) { a += n; }, &owner, "OnScore");
  }
  event.AddListener([&](int n) { b += n; });
  event.Invoke(2);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(event.listenerCount(), 2u);
  // The result tells whether something was removed: true the first time, and false once the
  // listener is gone.
  EXPECT_TRUE(event.RemoveListener(&owner, "OnScore"));
  EXPECT_FALSE(event.RemoveListener(&owner, "OnScore"));
  // A listener that adds another during Invoke: the new one waits for the next Invoke.
  event.RemoveAllListeners();
  event.AddListener([&](int) {
    ++a;
    event.AddListener([&](int) { ++b; });
  });
  // Both counters still hold 2 from the first half. After one Invoke, a = 1 shows that the outer
  // listener ran, and b = 0 that the one it added did not.
  a = b = 0;
  event.Invoke(0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

// Fails during a change of scene asked for by running code, where no caller is waiting for a
// result. The fault has to show as a request to quit and a fatal error.
TEST(Content, ASceneChangeThatFailsStopsTheRunAndKeepsTheScene) {
  ContentDir dir;
  WriteGoodContent(dir);
  // The scale is a single number where a list is expected, so this file fails when it is loaded,
  // although it is present and listed in the build.
  dir.Write("scenes/second.json", R"({"objects": [{"name": "X", "transform": {"scale": 1}}]})");
  testing::TestWorld world(
      {.contentRoot = dir.root(), .registerTypes = {&RegisterContentTestTypes}});
  ASSERT_TRUE(world.LoadScene(0));
  // This only asks for the change. The file is read, and the fault found, during the Step below.
  SceneManager::LoadScene(1);
  world.Step();
  EXPECT_TRUE(world.runtime().quitRequested());
  EXPECT_NE(world.runtime().fatalError().find("scenes/second.json: object 'X'"), std::string::npos);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Good");
  // The build list has two scenes, so index 7 names none. The error is in the log straight after
  // the call, with no Step in between.
  SceneManager::LoadScene(7);
  EXPECT_TRUE(world.log().Contains(LogType::Error, "build index 7"));
}

// A layer's number is the whole key, a whole number from 0 to 31: a key the editor would never
// write (" 8", "+8", "8.0") is refused rather than read as some layer.
TEST(Content, APhysicsLayerNumberIsTheWholeKeyFrom0To31) {
  // 31 and 32 lie on either side of the upper bound, and "-1" lies below the lower one. The key of
  // eleven nines is too large for a 32-bit integer, so it must be refused and not wrapped into the
  // range.
  const struct {
    const char* key;
    bool ok;
  } cases[] = {{"0", true},  {"8", true},     {"31", true},  {"32", false}, {"-1", false},
               {" 8", false}, {"+8", false},   {"8 ", false}, {"8.0", false}, {"eight", false},
               {"", false},  {"99999999999", false}};
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"layers":{")") + c.key + R"(":"Floor"}})";
    // Parse works on text alone, so this test needs neither a folder nor a world. The second
    // argument is the file name to give with the text.
    const platform::Result<PhysicsLayers> layers = PhysicsLayers::Parse(text, "physics_layers.json");
    EXPECT_EQ(layers.ok(), c.ok) << "'" << c.key << "': " << (layers ? "" : layers.error());
    // The error is read only when there is one. If a bad key were accepted, the check above has
    // already reported it, and asking a successful result for its error is avoided.
    if (!c.ok && !layers) {
      EXPECT_NE(layers.error().find("the layer number must be 0..31"), std::string::npos)
          << layers.error();
    }
  }
}

}  // namespace
}  // namespace velmora::engine
