// Where the runtime says a frame's time went: each span lands in its own group.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;

// Spends at least 4 ms in each Update, which gives the scripts span a known lower bound to check
// against.
class Busy : public Behaviour {
 protected:
  void Update() override { std::this_thread::sleep_for(4ms); }
};

// One class serves the four system groups used below: fixed_ picks whether the 4 ms go into
// FixedStep or Render, and the other callback returns at once. The time is expected under the
// group that group() reports.
class GroupSystem : public System {
 public:
  GroupSystem(SystemGroup group, bool inFixedStep) : group_(group), fixed_(inFixedStep) {}
  void FixedStep(Runtime&, float) override {
    if (fixed_) std::this_thread::sleep_for(4ms);
  }
  void Render(Runtime&) override {
    if (!fixed_) std::this_thread::sleep_for(4ms);
  }
  SystemGroup group() const override { return group_; }

 private:
  SystemGroup group_;
  bool fixed_;
};

TEST(FrameTimes, EachSpanIsChargedToItsOwnGroup) {
  struct Case {
    const char* what;
    double FrameTimes::*busy;
  };
  const Case cases[] = {{"scripts", &FrameTimes::scripts},
                        {"physics", &FrameTimes::physics},
                        {"rendering", &FrameTimes::rendering},
                        {"ui", &FrameTimes::ui}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestWorld world({.frameSeconds = 1.0 / 50.0});  // one fixed step a frame
    Runtime& rt = world.runtime();
    // Only the source for the group under test is added, and each case has a fresh world, so the
    // other named groups carry no deliberate cost.
    if (c.busy == &FrameTimes::scripts) world.Create("Busy").AddComponent<Busy>();
    if (c.busy == &FrameTimes::physics) rt.AddSystem<GroupSystem>(SystemGroup::Physics, true);
    if (c.busy == &FrameTimes::rendering) rt.AddSystem<GroupSystem>(SystemGroup::Rendering, false);
    if (c.busy == &FrameTimes::ui) rt.AddSystem<GroupSystem>(SystemGroup::Ui, false);
    // A system of no group costs time that counts towards the frame only.
    rt.AddSystem<GroupSystem>(SystemGroup::Other, false);
    world.Step(2);
    const FrameTimes& t = rt.frameTimes();
    // sleep_for blocks for at least the time asked, so the lower bounds hold on a slow machine
    // too: 0.004 s for the group, and 0.004 + 0.004 = 0.008 s for the total with the ungrouped
    // system.
    EXPECT_GE(t.*c.busy, 0.004);
    EXPECT_GE(t.total, 0.008) << "the frame holds the ungrouped system's time too";
    for (const Case& other : cases) {
      if (other.busy != c.busy) {
        EXPECT_LT(t.*other.busy, 0.004) << other.what;
      }
    }
  }
}

}  // namespace
}  // namespace velmora::engine
