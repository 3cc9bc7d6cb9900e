/*
 * Runs coroutines and delayed calls on a component of a test world and steps that world frame by
 * frame to see when each one continues. A routine's body runs at once up to its first wait, and a
 * later step resumes it when that wait is over. The coroutines report through references to locals
 * of the test, so those locals must outlive the routine. The later tests end routines in different
 * ways and check that the coroutine frame is destroyed and that the body does not go on.
 */
#include <gtest/gtest.h>

#include "engine/testing/test_world.h"
#include "recorder.h"

namespace velmora::engine::test {
namespace {

using Strings = std::vector<std::string>;

class Routines : public ::testing::Test {
 protected:
  // SetUp runs after the members below are built, so this also drops whatever creating the owner
  // wrote to the journal.
  void SetUp() override { Journal().clear(); }
  // Must stay declared before owner, whose initialiser creates an object in this world.
  testing::TestWorld world{{.registerTypes = {&RegisterRecorder}}};
  Recorder& owner = world.Create("Owner").AddComponent<Recorder>();
};

// Has no base class: co_await accepts it through KeepWaiting alone, and the wait ends once that
// returns false.
struct Flag {
  bool set = false;
  bool KeepWaiting() const { return !set; }
};

Routine Waits(std::vector<std::string>& log, Flag& flag, bool& condition) {
  log.push_back("start@" + std::to_string(Time::frameCount()));
  co_await NextFrame{};
  log.push_back("frame@" + std::to_string(Time::frameCount()));
  co_await WaitForSeconds{0.5f};
  log.push_back("game@" + std::to_string(Time::frameCount()));
  co_await WaitForSecondsRealtime{0.5f};
  log.push_back("real@" + std::to_string(Time::frameCount()));
  co_await WaitUntil{[&] { return condition; }};
  log.push_back("until@" + std::to_string(Time::frameCount()));
  co_await flag;
  log.push_back("custom@" + std::to_string(Time::frameCount()));
}

TEST_F(Routines, EachWaitResumesInTheRightFrame) {
  std::vector<std::string> log;
  Flag flag;
  bool condition = false;
  world.Step();              // frame 1
  Time::SetTimeScale(0.5f);  // game time runs at half speed: 0.5 s of it takes 60 frames
  RoutineHandle h = owner.StartRoutine(Waits(log, flag, condition));
  EXPECT_EQ(log, (Strings{"start@1"}));  // ran at once up to its first wait
  EXPECT_TRUE(h.running());
  world.Step();  // 2
  EXPECT_EQ(log.back(), "frame@2");
  // 59 frames make 59/120 s of game time, just short of 0.5 s, so by frame 61 nothing new is
  // logged.
  world.Step(59);
  EXPECT_EQ(log.size(), 2u);
  world.Step();  // 62: 60 frames of 1/120 s of game time
  EXPECT_EQ(log.back(), "game@62");
  world.Step(30);  // 92: 0.5 s of real time
  EXPECT_EQ(log.back(), "real@92");
  // Frames 93 to 97 pass with the condition still false. Setting it between steps resumes nothing
  // by itself; frame 98 finds it true and logs.
  world.Step(5);
  condition = true;
  world.Step();
  EXPECT_EQ(log.back(), "until@98");
  flag.set = true;
  world.Step();
  EXPECT_EQ(log.back(), "custom@99");
  EXPECT_FALSE(h.running());
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await NextFrame{};
  log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent start");
  co_await Child(log);
  log.push_back("parent after child");
  co_await Child(log);
  log.push_back("parent end");
}

TEST_F(Routines, AwaitingARoutineWaitsForItToFinish) {
  std::vector<std::string> log;
  owner.StartRoutine(Parent(log));
  EXPECT_EQ(log, (Strings{"parent start", "child start"}));
  // One step ends the first child, resumes the parent and runs the second child up to its wait:
  // awaiting a routine costs no extra frame on either side.
  world.Step();
  EXPECT_EQ(log, (Strings{"parent start", "child start", "child end", "parent after child",
                          "child start"}));
  world.Step();
  EXPECT_EQ(log.back(), "parent end");
}

// Lives inside a coroutine frame and reports the destruction of that frame, which a stopped
// routine reaches without leaving its loop.
struct Probe {
  bool* destroyed;
  ~Probe() { *destroyed = true; }
};

Routine Forever(bool& destroyed, int& steps) {
  Probe probe{&destroyed};
  for (;;) {
    ++steps;
    co_await NextFrame{};
  }
}

TEST_F(Routines, StoppedWithTheirOwnerAndOnDeactivationButNotOnDisable) {
  struct Case {
    const char* name;
    std::function<void(Recorder&, RoutineHandle&)> stop;
    bool stops;
    // Expected total, not an increase: the counter is 3 when the stop happens. A routine that
    // keeps running adds 2 and gives 5, while the deferred destroy lets one more step through and
    // gives 4.
    int steps;  // after two more frames
  };
  const Case cases[] = {
      {"disable", [](Recorder& r, RoutineHandle&) { r.SetEnabled(false); }, false, 5},
      {"deactivate", [](Recorder& r, RoutineHandle&) { r.gameObject().SetActive(false); }, true, 3},
      // A deferred destroy lands at the end of the next frame, after its routine step.
      {"destroy owner", [](Recorder& r, RoutineHandle&) { Object::Destroy(r); }, true, 4},
      {"destroy object now",
       [](Recorder& r, RoutineHandle&) { Object::DestroyImmediate(r.gameObject()); }, true, 3},
      {"StopRoutine", [](Recorder& r, RoutineHandle& h) { r.StopRoutine(h); }, true, 3},
      {"StopAllRoutines", [](Recorder& r, RoutineHandle&) { r.StopAllRoutines(); }, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& r = world.Create().AddComponent<Recorder>();
    // Some cases destroy the component, which leaves r dangling after the stop, so the cleanup
    // goes through this handle instead.
    Handle<Recorder> hr(r);
    bool destroyed = false;
    int steps = 0;
    RoutineHandle h = r.StartRoutine(Forever(destroyed, steps));
    world.Step(2);
    // One pass at the start plus one for each of the two frames.
    EXPECT_EQ(steps, 3);
    c.stop(r, h);
    world.Step(2);
    EXPECT_EQ(destroyed, c.stops);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(h.running(), !c.stops);
    // Ends the routine that survived being disabled while the locals it refers to still exist;
    // this also makes the final check hold for that case.
    if (hr) Object::DestroyImmediate(hr->gameObject());
    EXPECT_TRUE(destroyed);
  }
}

Routine DestroysItsOwner(Behaviour& self, bool& after) {
  co_await NextFrame{};
  // From here on self refers to a destroyed object, so the rest of the body touches only the
  // caller's flag.
  Object::DestroyImmediate(self.gameObject());
  after = true;  // the frame finishes its current step safely
  co_await NextFrame{};
  ADD_FAILURE() << "a stopped routine must not resume";
}

// The wait comes first so that the exception leaves a resumed step and not the StartRoutine call.
Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(Routines, ARoutineMayDestroyItsOwnerAndExceptionsAreLogged) {
  bool after = false;
  owner.StartRoutine(DestroysItsOwner(owner, after));
  auto& other = world.Create().AddComponent<Recorder>();
  RoutineHandle thrower = other.StartRoutine(Throws());
  // The first step does the destroying and the throwing. The other two would give the stopped
  // routine a chance to resume and report a failure.
  world.Step(3);
  EXPECT_TRUE(after);
  EXPECT_EQ(GameObject::Find("Owner"), nullptr);
  EXPECT_FALSE(thrower.running());
  EXPECT_TRUE(world.log().Contains(LogType::Exception, "boom"));
}

TEST_F(Routines, CannotStartOnAnInactiveObject) {
  owner.gameObject().SetActive(false);
  bool destroyed = false;
  int steps = 0;
  RoutineHandle h = owner.StartRoutine(Forever(destroyed, steps));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(steps, 0);
  // Probe is built inside the body, so a routine refused before its first step has none to destroy
  // and the flag stays false.
  EXPECT_FALSE(destroyed) << "its body never ran";
  EXPECT_TRUE(world.log().Contains(LogType::Error, "inactive"));
}

TEST_F(Routines, InvokeCallsByNameAfterGameTime) {
  owner.label = "o";
  owner.Invoke("Note", 1.0f);
  owner.InvokeRepeating("Note", 2.0f, 0.5f);
  int calls = 0;
  // The third argument names the callable, which lets IsInvoking look it up like a method.
  owner.Invoke([&] { ++calls; }, 0.25f, "lambda");
  EXPECT_TRUE(owner.IsInvoking("Note"));
  world.StepSeconds(0.25);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(owner.IsInvoking("lambda"));
  world.StepSeconds(0.75);
  EXPECT_EQ(Entries("o.Note").size(), 1u);
  world.StepSeconds(2.0);  // t = 3: repeats at 2, 2.5, 3
  EXPECT_EQ(Entries("o.Note").size(), 4u);
  // Only the repeating call is still pending here, as the single Note and the lambda have already
  // run, so cancelling this name leaves nothing to invoke.
  owner.CancelInvoke("Note");
  EXPECT_FALSE(owner.IsInvoking());
  world.StepSeconds(1.0);
  EXPECT_EQ(Entries("o.Note").size(), 4u);

  owner.Invoke("Missing", 0);
  world.Step();
  EXPECT_TRUE(world.log().Contains(LogType::Error, "Recorder.Missing couldn't be called"));

  owner.Invoke("Note", 0.1f);
  // The deferred destroy lands at the end of the next frame, well before the 0.1 s delay is over,
  // so the count stays at 4.
  Object::Destroy(owner);
  world.StepSeconds(0.5);
  EXPECT_EQ(Entries("o.Note").size(), 4u) << "delayed calls die with their owner";
}

}  // namespace
}  // namespace velmora::engine::test
