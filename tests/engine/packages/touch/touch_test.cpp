#include "engine/packages/touch/touch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/runtime.h"
#include "engine/screen.h"

namespace velmora::engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TouchSystem::Of(runtime_);
    Touch::OnFingerDown.Add(this, &TouchTest::Down);
    Touch::OnFingerUp.Add(this, &TouchTest::Up);
    Touch::OnFingerTap.Add(this, &TouchTest::Tap);
    Touch::OnFingerOld.Add(this, &TouchTest::Old);
  }
  void TearDown() override {
    Touch::OnFingerDown.RemoveAll(this);
    Touch::OnFingerUp.RemoveAll(this);
    Touch::OnFingerTap.RemoveAll(this);
    Touch::OnFingerOld.RemoveAll(this);
    Touch::ReleaseAll();
    runtime_.Frame(kFrame);
  }
  void Down(Finger*) { events_.push_back("down"); }
  void Up(Finger*) { events_.push_back("up"); }
  void Tap(Finger* f) { events_.push_back("tap" + std::to_string(f->tapCount)); }
  void Old(Finger*) { events_.push_back("old"); }
  void Advance(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime_.Frame(kFrame);
  }

  Runtime runtime_;
  std::vector<std::string> events_;
};

TEST_F(TouchTest, AQuickPressIsATapAndALongOneIsOld) {
  Touch::InjectDown(1, {100, 100});
  Advance(0.1);
  Touch::InjectUp(1);
  Advance(kFrame);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up", "tap1"}));

  events_.clear();
  Advance(1.0);  // long enough that the next press starts a new tap series
  Touch::InjectDown(1, {100, 100});
  Advance(0.5);
  Touch::InjectUp(1);
  Advance(kFrame);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "old", "up"}));
}

TEST_F(TouchTest, QuickTapsInARowCountUpAndASwipeIsNoTap) {
  for (int i = 0; i < 2; ++i) {
    Touch::InjectDown(1, {10, 10});
    Advance(0.05);
    Touch::InjectUp(1);
    Advance(0.05);
  }
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up", "tap1", "down", "up", "tap2"}));
  events_.clear();
  Advance(1.0);
  Touch::InjectDown(2, {10, 10});
  Advance(kFrame);
  Touch::InjectMove(2, {200, 10});
  Touch::InjectUp(2);
  Advance(kFrame);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up"}));
}

TEST_F(TouchTest, TheJoystickFollowsTheFingerThatTookIt) {
  GameObject& ui = GameObject::Create("joystick");
  FixedJoystick& stick = ui.AddComponent<FixedJoystick>();
  Advance(kFrame);
  const glm::vec2 c = stick.CenterPixels();
  const float r = stick.RadiusPixels();
  // A finger outside the capture area (top of the screen) does not take the stick.
  Touch::InjectDown(1, {c.x, 10});
  Advance(kFrame);
  EXPECT_FALSE(stick.IsHeld());
  // One on the centre takes it; dragging right by the full radius reads (1, 0); up reads +y.
  Touch::InjectDown(2, c);
  Advance(kFrame);
  EXPECT_TRUE(stick.IsHeld());
  Touch::InjectMove(2, {c.x + r * 2.0f, c.y});
  Advance(kFrame);
  EXPECT_NEAR(stick.Direction().x, 1.0f, 1e-5f);
  EXPECT_NEAR(stick.Direction().y, 0.0f, 1e-5f);
  Touch::InjectMove(2, {c.x, c.y - r * 0.5f});
  Advance(kFrame);
  EXPECT_NEAR(stick.Direction().y, 0.5f, 1e-5f);
  Touch::InjectUp(2);
  Advance(kFrame);
  EXPECT_FALSE(stick.IsHeld());
  EXPECT_EQ(stick.Direction(), glm::vec2(0));
  // Keys drive it while no finger holds it; the dead zone applies to both.
  stick.deadZone = 0.2f;
  stick.SetExternalInput({0.1f, 0});
  EXPECT_EQ(stick.Direction(), glm::vec2(0));
  stick.SetExternalInput({3, 0});
  EXPECT_EQ(stick.Direction(), glm::vec2(1, 0));
}

// Records what one runtime's listener hears.
struct Ear {
  void Down(Finger* f) { heard.push_back("down" + std::to_string(f->index)); }
  void Tap(Finger* f) { heard.push_back("tap" + std::to_string(f->tapCount)); }
  void Claimed(Finger* f) { heard.push_back("claimed" + std::to_string(f->index)); }
  void Listen() {
    Touch::OnFingerDown.Add(this, &Ear::Down);
    Touch::OnFingerTap.Add(this, &Ear::Tap);
    Touch::OnClaimedDown.Add(this, &Ear::Claimed);
  }
  std::vector<std::string> heard;
};

TEST(TouchOwner, ARuntimeHearsNoneOfThePreviousRuntimesFingersClaimsOrTaps) {
  Ear first;
  {
    Runtime runtime;
    TouchSystem::Of(runtime);
    first.Listen();
    Touch::SetClaimTest([](glm::vec2 p) { return p.y < 50; });
    Touch::InjectDown(1, {10, 100});
    runtime.Frame(kFrame);
    Touch::InjectUp(1);  // a quick tap, remembered for the next press of finger 1
    runtime.Frame(kFrame);
    Touch::InjectDown(2, {10, 100});  // still down when the runtime goes
    runtime.Frame(kFrame);
    Touch::InjectDown(3, {10, 100});  // still queued when the runtime goes
    EXPECT_EQ(first.heard, (std::vector<std::string>{"down1", "tap1", "down2"}));
  }
  // The runtime went without taking its listener off: the next one must not call it.
  Runtime runtime;
  TouchSystem::Of(runtime);
  Ear second;
  second.Listen();
  runtime.Frame(kFrame);
  EXPECT_TRUE(Touch::Fingers().empty());
  // Pressed again at once (by this runtime's clock), finger 1 starts a new series, and the first
  // runtime's claim test claims nothing here.
  Touch::InjectDown(1, {10, 10});
  runtime.Frame(kFrame);
  Touch::InjectUp(1);
  runtime.Frame(kFrame);
  EXPECT_EQ(second.heard, (std::vector<std::string>{"down1", "tap1"}));
  EXPECT_EQ(first.heard, (std::vector<std::string>{"down1", "tap1", "down2"}));
  ASSERT_EQ(Touch::Fingers().size(), 0u);
}

// A system that listens to touch until it is destroyed, as the UI does.
struct ListeningSystem : System {
  explicit ListeningSystem(bool* removed) : removed_(removed) {}
  ~ListeningSystem() override {
    *removed_ = Touch::OnFingerDown.Remove(this, &ListeningSystem::Down);
  }
  void Listen() { Touch::OnFingerDown.Add(this, &ListeningSystem::Down); }
  void Down(Finger*) {}
  bool* removed_;
};

TEST(TouchOwner, SystemsTakeTheirHandlersOffSafelyWhileTheRuntimeCloses) {
  bool beforeTouch = false;
  bool afterTouch = true;
  {
    Runtime runtime;
    // Added before the touch state exists: the state outlives it.
    ListeningSystem& early = runtime.AddSystem<ListeningSystem>(&beforeTouch);
    early.Listen();
    TouchSystem::Of(runtime);
    // Added after the touch state: by its destructor the state has gone.
    runtime.AddSystem<ListeningSystem>(&afterTouch).Listen();
    runtime.Frame(kFrame);
  }
  EXPECT_TRUE(beforeTouch);
  EXPECT_FALSE(afterTouch);
  // Nothing of the closed runtime was left where the next one (or no runtime) looks.
  EXPECT_EQ(Touch::OnFingerDown.Count(), 0u);
  Runtime next;
  EXPECT_EQ(Touch::OnFingerDown.Count(), 0u);
}

}  // namespace
}  // namespace velmora::engine
