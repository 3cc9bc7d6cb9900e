/*
 * Checks how objects and components are born, found, copied and destroyed, mostly by reading the
 * journal that Recorder components write and by testing whether handles have gone empty. Destroy
 * waits for the end of the frame and so needs a Step before its effect shows, while
 * DestroyImmediate acts within the call. Several tests make such changes from inside callbacks,
 * where the frame loop is still walking its behaviours. The journal is shared by all the tests, so
 * each one that compares it has to start from a cleared journal.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/testing/test_world.h"
#include "recorder.h"

namespace velmora::engine::test {
namespace {

using Strings = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  testing::TestWorld world{{.registerTypes = {&RegisterRecorder}}};
};

TEST_F(Lifecycle, HandlesReadEmptyOnceTheObjectIsDestroyed) {
  GameObject& go = world.Create("Doomed");
  auto& r = go.AddComponent<Recorder>();
  Handle<GameObject> object(go);
  Handle<Recorder> component(r);
  Handle<Behaviour> asBase = component;  // converts to a base handle
  Handle<Transform> transform(go.transform());
  EXPECT_TRUE(object && component && asBase && transform);

  // From here to the end of the Step the object is doomed but still whole: its handle is set and
  // Find returns it. Afterwards the handles to its components are empty as well, including the one
  // converted to a base type.
  Object::Destroy(go);
  EXPECT_TRUE(object) << "Destroy is deferred to the end of the frame";
  EXPECT_EQ(GameObject::Find("Doomed"), &go);
  world.Step();
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(asBase);
  EXPECT_FALSE(transform);
  EXPECT_EQ(object.Get(), nullptr);
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
  EXPECT_TRUE(Handle<GameObject>() == Handle<GameObject>(nullptr));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  GameObject& go = world.Create();
  auto& r = go.AddComponent<Recorder>();
  Handle<Recorder> h(r);
  Object::DestroyImmediate(r);
  EXPECT_FALSE(h);
  EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(Journal(), (Strings{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
  Object::Destroy(go.transform());  // not allowed: logged, nothing happens
  EXPECT_TRUE(world.log().Contains(LogType::Error, "transform"));
  // A frame runs before the transform is checked, since a destroy that had been queued after all
  // would only show by then.
  world.Step();
  EXPECT_EQ(go.GetComponent<Transform>(), &go.transform());
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildrenFirstDisabledThenDestroyed) {
  GameObject& parent = world.Create("P");
  GameObject& child = world.Create("C");
  child.transform().SetParent(&parent.transform());
  parent.AddComponent<Recorder>().label = "p";
  child.AddComponent<Recorder>().label = "c";
  // Awake and OnEnable have already run inside AddComponent, before the labels were set; clearing
  // drops those entries and leaves the destruction alone.
  Journal().clear();
  Handle<GameObject> c(child);
  Object::DestroyImmediate(parent);
  EXPECT_FALSE(c);
  // The whole tree is disabled before the first OnDestroy runs, so no OnDestroy in it meets a
  // behaviour that is still enabled. Within each pass the parent comes before the child.
  EXPECT_EQ(Journal(), (Strings{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_TRUE(world.runtime().activeScene().objects().empty());
}

// Each case runs one change from inside a callback and checks the loop stays consistent.
TEST(LifecycleInCallbacks, ChangesFromInsideCallbacksKeepTheLoopConsistent) {
  // The action gets references because both recorders are alive when it runs. The check gets
  // pointers because either may be gone by then, and a destroyed one arrives as null.
  struct Case {
    const char* name;
    std::function<void(Recorder& self, Recorder& other)> action;
    std::function<void(Recorder* self, Recorder* other)> check;
  };
  const Case cases[] = {
      {"destroy self immediately",
       [](Recorder& self, Recorder&) { Object::DestroyImmediate(self.gameObject()); },
       [](Recorder* self, Recorder* other) {
         EXPECT_EQ(self, nullptr);
         // The other recorder has an update in both frames: removing the entry being run must not
         // make the loop skip the one after it.
         EXPECT_EQ(other->updates, 2);
       }},
      {"destroy a later behaviour immediately",
       [](Recorder&, Recorder& other) { Object::DestroyImmediate(other.gameObject()); },
       [](Recorder* self, Recorder* other) {
         EXPECT_EQ(other, nullptr);
         EXPECT_EQ(self->updates, 2);
       }},
      {"deferred destroy of both",
       [](Recorder& self, Recorder& other) {
         Object::Destroy(self.gameObject());
         Object::Destroy(other.gameObject());
         Object::Destroy(other.gameObject());  // twice is harmless
       },
       [](Recorder* self, Recorder* other) {
         EXPECT_EQ(self, nullptr);
         EXPECT_EQ(other, nullptr);
       }},
      {"add a component",
       [](Recorder& self, Recorder&) {
         self.gameObject().AddComponent<Recorder>().label = "added";
       },
       [](Recorder* self, Recorder*) { EXPECT_EQ(self->GetComponents<Recorder>().size(), 2u); }},
      {"instantiate self", [](Recorder& self, Recorder&) { Instantiate(self.gameObject()); },
       [](Recorder* self, Recorder*) {
         // The copy is named after its source with " (Clone)" added.
         EXPECT_NE(GameObject::Find("self (Clone)"), nullptr);
         EXPECT_EQ(self->updates, 2);
       }},
      {"deactivate the other",
       [](Recorder&, Recorder& other) { other.gameObject().SetActive(false); },
       [](Recorder*, Recorder* other) { EXPECT_EQ(other->updates, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    // Each case has its own world, so nothing it destroys or creates carries over into the next.
    testing::TestWorld w({.registerTypes = {&RegisterRecorder}});
    auto& self = w.Create("self").AddComponent<Recorder>();
    self.label = "self";
    auto& other = w.Create("other").AddComponent<Recorder>();
    other.label = "other";
    Handle<Recorder> hs(self), ho(other);
    bool done = false;
    self.onUpdate = [&](Recorder& s) {
      // The action runs in the first Update only. In the second frame the other recorder may
      // already be destroyed, and *ho would then have no object behind it.
      if (done) return;
      done = true;
      c.action(s, *ho);
    };
    w.Step(2);
    c.check(hs.Get(), ho.Get());
    EXPECT_FALSE(w.log().Contains(LogType::Exception, ""));
  }
}

TEST_F(Lifecycle, OnDestroyMayDestroyAndCreateOthers) {
  auto& a = world.Create("A").AddComponent<Recorder>();
  a.label = "a";
  auto& b = world.Create("B").AddComponent<Recorder>();
  b.label = "b";
  Handle<Recorder> hb(b);
  // Runs while the destroys at the end of the frame are being carried out. It asks for one more
  // destroy and creates an object in the middle of that work.
  a.onDestroy = [&](Recorder&) {
    if (Recorder* other = hb.Get()) Object::Destroy(other->gameObject());
    GameObject::Create("Spawned");
  };
  Object::Destroy(a.gameObject());
  world.Step();
  // A single Step was enough, so a destroy requested during the end-of-frame work is carried out
  // in the same frame and not left for the next.
  EXPECT_FALSE(hb);
  EXPECT_NE(GameObject::Find("Spawned"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
  GameObject& go = world.Create();
  Handle<GameObject> h(go);
  Object::Destroy(go, 0.5f);
  // The checks lie 0.05 s to either side of the 0.5 s limit: at 0.45 s the object is alive, at
  // 0.45 + 0.1 = 0.55 s it is gone. At 1/60 s a frame that leaves a margin of about three frames.
  world.StepSeconds(0.45);
  EXPECT_TRUE(h);
  world.StepSeconds(0.1);
  EXPECT_FALSE(h);
}

TEST_F(Lifecycle, FindByTypeTagAndName) {
  GameObject& a = world.Create("A");
  a.SetTag("Player");
  GameObject& b = world.Create("B");
  b.SetTag("Player");
  b.AddComponent<Recorder>();
  GameObject& hidden = world.Create("Hidden");
  hidden.SetTag("Player");
  hidden.AddComponent<Recorder>();
  hidden.SetActive(false);
  // Three objects carry the tag, but the inactive one doesn't count, which leaves two. Of those,
  // the one created first is returned.
  EXPECT_EQ(GameObject::FindWithTag("Player"), &a);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
  EXPECT_EQ(FindObjectOfType<Recorder>(), b.GetComponent<Recorder>());
  EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
  // Passing true includes inactive objects, so the recorder on Hidden is found too.
  EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
}

TEST_F(Lifecycle, ComponentLookupsInChildrenAndParents) {
  GameObject& root = world.Create("Root");
  GameObject& mid = world.Create("Mid");
  GameObject& leaf = world.Create("Leaf");
  mid.transform().SetParent(&root.transform());
  leaf.transform().SetParent(&mid.transform());
  auto& deep = leaf.AddComponent<Recorder>();
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &deep);
  // The search upwards begins at the object itself, so the leaf finds its own transform and not
  // its parent's.
  EXPECT_EQ(leaf.GetComponentInParent<Transform>(), &leaf.transform());
  auto& top = root.AddComponent<Recorder>();
  EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &deep);
  // Mid has no recorder of its own, so the search moves up to the root's.
  EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &top);
  // Switching off Mid makes Leaf inactive in the hierarchy as well. The root's recorder is then
  // the only one found, unless inactive ones are asked for.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(root.transform().Find("Mid/Leaf"), &leaf.transform());
  // A path starts at the direct children, and Leaf is a grandchild: it is found as "Mid/Leaf" but
  // not by its name alone.
  EXPECT_EQ(root.transform().Find("Leaf"), nullptr);
}

TEST_F(Lifecycle, SendMessageUpwardsReachesEveryAncestorWithTheMethod) {
  GameObject& root = world.Create("Root");
  GameObject& leaf = world.Create("Leaf");
  leaf.transform().SetParent(&root.transform());
  root.AddComponent<Recorder>().label = "root";
  leaf.AddComponent<Recorder>().label = "leaf";
  Journal().clear();
  // The result is the number of receivers, starting with the object itself and going up. With no
  // receiver it is 0, and that is not logged as an error.
  EXPECT_EQ(leaf.SendMessageUpwards("Note"), 2);
  EXPECT_EQ(Journal(), (Strings{"leaf.Note", "root.Note"}));
  EXPECT_EQ(leaf.SendMessageUpwards("NoSuchMethod"), 0);
  EXPECT_FALSE(world.log().Contains(LogType::Error, ""));
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsInternalReferences) {
  struct Linker : Behaviour {
    Handle<GameObject> target;
    Handle<Transform> outside;
    float speed = 1;
    int runtimeOnly = 0;
    // Leaves out runtimeOnly. Instantiate copies the registered fields, so the copy has the
    // initial 0 there although the source holds 99.
    static void Reflect(platform::TypeBuilder<Linker>& t) {
      t.Base<Behaviour>()
          .Field("target", &Linker::target)
          .Field("outside", &Linker::outside)
          .Field("speed", &Linker::speed);
    }
  };
  // The fixture registers only the recorder types, so Linker has to be registered here before
  // Instantiate can copy its fields.
  auto a = world.registry().BeginAssembly("velmora.engine.test.linker");
  a->Type<Linker>("Linker");

  GameObject& outsider = world.Create("Outsider");
  GameObject& root = world.Create("Root");
  GameObject& child = world.Create("Child");
  child.transform().SetParent(&root.transform());
  child.transform().SetLocalPosition({1, 2, 3});
  root.transform().SetPosition({10, 0, 0});
  auto& link = root.AddComponent<Linker>();
  link.target = child;
  link.outside = outsider.transform();
  link.speed = 7;
  link.runtimeOnly = 99;
  link.SetEnabled(false);

  GameObject& copy = Instantiate(root, Vector3(0, 5, 0), IdentityRotation());
  auto* cl = copy.GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(copy.name(), "Root (Clone)");
  EXPECT_EQ(cl->speed, 7);
  EXPECT_EQ(cl->runtimeOnly, 0);
  EXPECT_FALSE(cl->enabled());
  ASSERT_EQ(copy.transform().childCount(), 1u);
  // A reference to something inside the copied tree now points to its counterpart in the copy; one
  // that leads out of the tree, as outside does, keeps its target.
  EXPECT_EQ(cl->target.Get(), &copy.transform().GetChild(0).gameObject());
  EXPECT_EQ(cl->outside.Get(), &outsider.transform());
  // The position given to Instantiate replaces the root's (10, 0, 0), while the child keeps its
  // local (1, 2, 3): (0, 5, 0) + (1, 2, 3) = (1, 7, 3).
  EXPECT_EQ(copy.transform().GetChild(0).position(), Vector3(1, 7, 3));
  auto& copyOfComponent = Instantiate(*cl);
  EXPECT_NE(&copyOfComponent, cl);
  EXPECT_EQ(copyOfComponent.speed, 7);
}

TEST(LifecycleScenes, DontDestroyOnLoadKeepsObjectsAcrossSceneLoads) {
  // Scenes come from content; here the active scene is replaced by an empty scene file.
  auto dir =
      std::filesystem::temp_directory_path() / ("velmora_ddol_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  // The stream is a temporary that closes at the end of the statement, so each file is complete
  // before the world reads it.
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
  write("scenes/a.json", R"({"objects": [{"name": "FromA"}]})");
  write("scenes/b.json", R"({"objects": [{"name": "FromB"}]})");
  Journal().clear();
  {
    // The inner block ends the world's life before remove_all deletes the content it was reading.
    testing::TestWorld w({.contentRoot = dir, .registerTypes = {&RegisterRecorder}});
    ASSERT_TRUE(w.LoadScene(0));
    GameObject& keeper = w.Create("Keeper");
    GameObject& child = w.Create("KeeperChild");
    child.transform().SetParent(&keeper.transform());
    auto& r = child.AddComponent<Recorder>();
    r.onUpdate = [](Recorder& self) {
      // Asks for the new scene from inside an Update. The switch is complete by the end of that
      // same Step, and the test on updates keeps the surviving recorder from loading the scene
      // again.
      if (self.updates == 1) SceneManager::LoadScene(1);
    };
    Object::DontDestroyOnLoad(child);  // detached to a root first
    GameObject& temp = w.Create("Temp");
    Handle<GameObject> t(temp);
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    w.Step();
    EXPECT_FALSE(t);
    EXPECT_EQ(GameObject::Find("FromA"), nullptr);
    EXPECT_NE(GameObject::Find("FromB"), nullptr);
    EXPECT_NE(GameObject::Find("KeeperChild"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), nullptr);  // not marked: went with scene a
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    w.Step();
    // The reference r is still good because its object outlived the switch. It has one update for
    // each of the two frames, so the load neither skipped nor repeated one.
    EXPECT_EQ(r.updates, 2);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora::engine::test
