#include <gtest/gtest.h>

#include "engine/testing/test_world.h"
#include "recorder.h"

namespace velmora::engine::test {
namespace {

using Strings = std::vector<std::string>;

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  testing::TestWorld world{{.registerTypes = {&RegisterRecorder}}};
};

Routine NoteEachFrame(Behaviour& owner) {
  for (;;) {
    Journal().push_back("routine");
    co_await NextFrame{};
    (void)owner;
  }
}

TEST_F(FrameOrder, OneFrameRunsEveryStepInOrder) {
  world.runtime().AddSystem<JournalSystem>();
  auto& r = world.Create("A").AddComponent<Recorder>();
  r.label = "a";
  world.Step();  // Start happens here; frame 1 carries 1/60 s: no fixed step yet
  Journal().clear();
  r.StartRoutine(NoteEachFrame(r));  // runs at once up to its first wait
  r.Invoke([] { Journal().push_back("invoke"); }, 0.0f);
  r.onUpdate = [](Recorder& self) { Object::Destroy(self.gameObject()); };
  Journal().clear();

  world.Step();  // frame 2: 2/60 s of game time in all, enough for one fixed step

  EXPECT_EQ(Journal(), (Strings{"sys.BeginFrame", "a.FixedUpdate", "sys.FixedStep", "a.Update",
                                "routine", "invoke", "sys.AfterUpdate", "a.LateUpdate",
                                "sys.Render", "a.OnDisable", "a.OnDestroy", "sys.EndFrame"}));
}

TEST_F(FrameOrder, CreatedObjectsAwakeAtOnceAndStartBeforeTheirFirstUpdateNextFrame) {
  auto& a = world.Create("A").AddComponent<Recorder>();
  a.label = "a";
  EXPECT_EQ(Journal(), (Strings{"r.Awake", "r.OnEnable"}));  // label set after Awake
  Journal().clear();
  a.onUpdate = [](Recorder& self) {
    if (self.updates != 1) return;
    auto& b = GameObject::Create("B").AddComponent<Recorder>();
    b.label = "b";
  };
  world.Step();
  world.Step();
  EXPECT_EQ(Entries("a.U").size(), 2u);
  Strings b = Entries("b.");
  // B was created during A's first Update: no Update in that frame; Start before the next one.
  EXPECT_EQ(b, (Strings{"b.Start", "b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

// The frame walks skip destroyed behaviours and repack their lists between frames: after most of
// a crowd is destroyed (and the lists are repacked), the rest still run in creation order, and
// behaviours made later run after them.
TEST_F(FrameOrder, UpdatesKeepCreationOrderThroughDestroysAndRepacks) {
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 200; ++i) {
    GameObject& go = world.Create("R");
    go.AddComponent<Recorder>().label = std::to_string(i);
    crowd.push_back(&go);
  }
  world.Step();
  for (int i = 0; i < 200; ++i)
    if (i % 10 != 3) Object::Destroy(*crowd[i]);
  world.Step();  // the destroys happen at the end of this frame; the next one repacks
  world.Step();
  for (int i = 0; i < 3; ++i)
    world.Create("New").AddComponent<Recorder>().label = std::string("new").append(std::to_string(i));
  world.Step();  // the new ones start
  Journal().clear();
  world.Step();
  Strings want;
  for (int i = 3; i < 200; i += 10) want.push_back(std::to_string(i) + ".Update");
  for (int i = 0; i < 3; ++i) want.push_back(std::string("new").append(std::to_string(i)) + ".Update");
  Strings got;
  for (const std::string& e : Journal())
    if (e.size() > 7 && e.compare(e.size() - 7, 7, ".Update") == 0) got.push_back(e);
  EXPECT_EQ(got, want);
}

TEST_F(FrameOrder, FixedStepsFollowGameTime) {
  auto& r = world.Create().AddComponent<Recorder>();
  world.Step(60);  // 1 s at 1/60 s per frame
  EXPECT_EQ(r.fixedUpdates, 50);

  struct Case {
    double frameSeconds;
    float timeScale;
    int fixedSteps;
    float deltaTime;
  };
  const Case cases[] = {
      {1.0, 1.0f, 16, 1.0f / 3.0f},  // a frame carries at most 1/3 s of game time
      {0.1, 0.0f, 0, 0.0f},          // paused game time: no fixed steps
      {0.1, 2.0f, 10, 0.2f},         // scaled time
  };
  for (const Case& c : cases) {
    Time::SetTimeScale(c.timeScale);
    world.runtime().time().fixedAccumulator = 0;
    int before = r.fixedUpdates;
    int updates = r.updates;
    world.StepFrame(c.frameSeconds);
    EXPECT_EQ(r.fixedUpdates - before, c.fixedSteps) << c.frameSeconds << " x" << c.timeScale;
    EXPECT_NEAR(Time::deltaTime(), c.deltaTime, 1e-6);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(c.frameSeconds));
    EXPECT_EQ(r.updates, updates + 1);
  }
}

TEST_F(FrameOrder, ClocksAreSeparateAndFixedPerFrameInTests) {
  Time::SetTimeScale(0.5f);
  world.Step(120);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-9);
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
  EXPECT_NEAR(Time::time(), 1.0, 1e-9);
  EXPECT_EQ(Time::frameCount(), 120u);
}

TEST_F(FrameOrder, DeltaTimeInsideFixedUpdateIsTheFixedStep) {
  struct Probe : Behaviour {
    float seen = -1;
    bool inFixed = false;
    void FixedUpdate() override {
      seen = Time::deltaTime();
      inFixed = Time::inFixedTimeStep();
    }
  };
  auto& p = world.Create().AddComponent<Probe>();
  world.Step(3);
  EXPECT_FLOAT_EQ(p.seen, 0.02f);
  EXPECT_TRUE(p.inFixed);
  EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(FrameOrder, DisabledBehavioursAndInactiveObjectsGetNoFrameCallbacks) {
  auto& on = world.Create("On").AddComponent<Recorder>();
  on.label = "on";
  auto& off = world.Create("Off").AddComponent<Recorder>();
  off.label = "off";
  off.SetEnabled(false);
  GameObject& parent = world.Create("Parent");
  GameObject& child = world.Create("Child");
  child.transform().SetParent(&parent.transform());
  auto& nested = child.AddComponent<Recorder>();
  nested.label = "nested";
  parent.SetActive(false);
  EXPECT_EQ(Entries("nested."), (Strings{"nested.OnDisable"}));  // deactivated via its parent
  world.Step(5);
  EXPECT_EQ(on.updates, 5);
  EXPECT_EQ(off.updates, 0);
  EXPECT_EQ(nested.updates, 0);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());

  Journal().clear();
  off.SetEnabled(true);
  parent.SetActive(true);
  world.Step();
  EXPECT_EQ(Entries("off."), (Strings{"off.OnEnable", "off.Start", "off.FixedUpdate", "off.Update",
                                      "off.LateUpdate"}));
  EXPECT_EQ(Entries("nested.").front(), "nested.OnEnable");
}

TEST_F(FrameOrder, AwakeWaitsForTheFirstActivation) {
  GameObject& go = world.Create("Sleeper");
  go.SetActive(false);
  auto& r = go.AddComponent<Recorder>();
  world.Step();
  EXPECT_TRUE(Journal().empty());
  go.SetActive(true);
  EXPECT_EQ(Journal(), (Strings{"r.Awake", "r.OnEnable"}));
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_EQ(Entries("r.Awake").size(), 1u);
  world.Step();
  EXPECT_EQ(r.updates, 1);
}

TEST_F(FrameOrder, ApplicationEventsAndTheQuitPath) {
  auto& r = world.Create().AddComponent<Recorder>();
  auto& off = world.Create().AddComponent<Recorder>();
  off.label = "off";
  off.SetEnabled(false);
  world.Step();
  Journal().clear();
  world.runtime().SendFocus(false);
  world.runtime().SendPause(true);
  world.runtime().SendPause(false);
  world.runtime().Shutdown();
  world.runtime().Shutdown();  // idempotent
  EXPECT_EQ(Journal(),
            (Strings{"r.Focus(false)", "r.Pause(true)", "r.Pause(false)", "r.Pause(true)", "r.Quit",
                     "r.OnDisable", "r.OnDestroy", "off.OnDestroy"}));
  (void)r;
}

}  // namespace
}  // namespace velmora::engine::test
