/*
 * Builds SDL events by hand, feeds them to InputDevices and checks the fingers, key direction and
 * joystick push that result. HandleEvent reports whether it used an event; the tests then Step the
 * world before they look at the fingers, whose presses and releases the fixture logs as text in
 * events_. Direction keys take another path: their state stays in the devices object until Apply
 * passes it to the stick. Touch is reached through static members, so the fixture has to unhook
 * itself and lift leftover fingers after each test.
 */
#include "engine/input/input_devices.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/screen.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// SDL marks the mouse events it makes up from touches with SDL_TOUCH_MOUSEID in which; the default
// of 0 stands for a real mouse.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL gives touch positions as fractions of the window from 0 to 1, unlike the mouse events above,
// which use window units. On the 540x960 screen, 0.5 and 0.25 become 270 and 240.
SDL_Event TouchFinger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class InputDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    TouchSystem::Of(world_.runtime());
    Touch::OnFingerDown.Add(this, &InputDevicesTest::Down);
    Touch::OnFingerUp.Add(this, &InputDevicesTest::Up);
  }
  // The handlers go first, so lifting the remaining fingers is not logged, and the static
  // callbacks keep no pointer to this fixture once it is gone. The last Step runs a frame after
  // the release, while the world still exists.
  void TearDown() override {
    Touch::OnFingerDown.RemoveAll(this);
    Touch::OnFingerUp.RemoveAll(this);
    Touch::ReleaseAll();
    world_.Step();
  }
  // The casts drop any fraction, so an entry holds whole pixels, such as "down 0 100,200" for
  // finger 0.
  void Down(Finger* f) {
    events_.push_back("down " + std::to_string(f->index) + " " +
                      std::to_string(static_cast<int>(f->screenPosition.x)) + "," +
                      std::to_string(static_cast<int>(f->screenPosition.y)));
  }
  void Up(Finger* f) {
    events_.push_back("up " + std::to_string(f->index) + " " +
                      std::to_string(static_cast<int>(f->screenPosition.x)) + "," +
                      std::to_string(static_cast<int>(f->screenPosition.y)));
  }

  testing::TestWorld world_;
  InputDevices devices_;
  std::vector<std::string> events_;
};

TEST_F(InputDevicesTest, TheLeftMouseButtonIsAFingerThatFollowsThePointer) {
  EXPECT_TRUE(devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)));
  world_.Step();
  EXPECT_TRUE(devices_.HandleEvent(MouseMotion(150, 250)));
  world_.Step();
  EXPECT_EQ(Touch::Fingers().at(0).screenPosition, glm::vec2(150, 250));
  // The release carries a position of its own, different from the last motion, and the log must
  // show that one: 160,260 and not 150,250.
  EXPECT_TRUE(devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 160, 260)));
  world_.Step();
  EXPECT_EQ(events_, (std::vector<std::string>{"down 0 100,200", "up 0 160,260"}));
  // Moving without a button held and other buttons are not fingers.
  EXPECT_FALSE(devices_.HandleEvent(MouseMotion(10, 10)));
  EXPECT_FALSE(devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT)));
  world_.Step();
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(InputDevicesTest, TouchesAreFingersAndTheirMadeUpMouseEventsAreIgnored) {
  EXPECT_TRUE(devices_.HandleEvent(TouchFinger(SDL_FINGERDOWN, 42, 0.5f, 0.25f)));
  // 270,240 is the same spot as the touch. Were this event used as well, one touch would make two
  // fingers, which the size check below rules out.
  EXPECT_FALSE(devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID)));
  world_.Step();
  ASSERT_EQ(Touch::Fingers().size(), 1u);
  EXPECT_GE(Touch::Fingers()[0].index, InputDevices::kTouchFingerBase);
  EXPECT_EQ(Touch::Fingers()[0].screenPosition, glm::vec2(270, 240));
  EXPECT_TRUE(devices_.HandleEvent(TouchFinger(SDL_FINGERUP, 42, 0.5f, 0.5f)));
  EXPECT_FALSE(devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 270, 480, SDL_TOUCH_MOUSEID)));
  world_.Step();
  EXPECT_TRUE(Touch::Fingers().empty());
  EXPECT_EQ(events_.size(), 2u);
  // The touch finger's index is only known to be at least kTouchFingerBase, so the text is
  // compared from its last space on, which leaves out the index.
  EXPECT_EQ(events_[1].substr(events_[1].rfind(' ')), " 270,480");
}

TEST_F(InputDevicesTest, WindowCoordinatesAreScaledToScreenPixels) {
  devices_.SetWindowSize(270, 480);  // a high-density screen: two pixels per window unit
  devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  world_.Step();
  EXPECT_EQ(events_, (std::vector<std::string>{"down 0 200,400"}));
}

// Each axis adds up its held keys, so opposites cancel: Up, S and A together leave (-1, 0). A
// diagonal is scaled to length 1, which makes each part 1/√2, about 0.7071.
TEST_F(InputDevicesTest, KeysPushTheJoystick) {
  struct Case {
    std::vector<SDL_Scancode> held;
    glm::vec2 expected;
  } cases[] = {
      {{SDL_SCANCODE_RIGHT}, {1, 0}},
      {{SDL_SCANCODE_A}, {-1, 0}},
      {{SDL_SCANCODE_W}, {0, 1}},
      {{SDL_SCANCODE_DOWN}, {0, -1}},
      {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {0.70710678f, 0.70710678f}},
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {0, 0}},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_A}, {-1, 0}},
      {{}, {0, 0}},
  };
  auto& stick = world_.Create("Joystick").AddComponent<FixedJoystick>();
  for (const Case& c : cases) {
    for (SDL_Scancode key : c.held) devices_.HandleEvent(Key(SDL_KEYDOWN, key));
    devices_.Apply();
    EXPECT_NEAR(stick.Direction().x, c.expected.x, 1e-5) << c.held.size();
    EXPECT_NEAR(stick.Direction().y, c.expected.y, 1e-5) << c.held.size();
    // Lets go of this case's keys so they don't add to the next one. The stick itself only changes
    // at the next Apply.
    for (SDL_Scancode key : c.held) devices_.HandleEvent(Key(SDL_KEYUP, key));
  }
  devices_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
  devices_.Apply();
  EXPECT_EQ(stick.Direction(), glm::vec2(1, 0));
  devices_.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_D));
  devices_.Apply();
  EXPECT_EQ(stick.Direction(), glm::vec2(0, 0)) << "releasing the key lets the stick go";
  EXPECT_FALSE(devices_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Q)));
}

TEST_F(InputDevicesTest, TheSpaceBarIsAFingerOutsideTheJoysticksArea) {
  auto& stick = world_.Create("Joystick").AddComponent<FixedJoystick>();
  devices_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  devices_.HandleEvent(
      Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true));  // auto-repeat: still one finger
  world_.Step();
  // The space finger has index 1, apart from the mouse's 0, and sits at half the width and three
  // tenths of the height: 540 / 2 = 270 and 960 * 0.3 = 288.
  EXPECT_EQ(events_, (std::vector<std::string>{"down 1 270,288"}));
  EXPECT_FALSE(stick.IsHeld()) << "the space finger must not grab the stick";
  world_.StepSeconds(0.5);
  devices_.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
  world_.Step();
  // Two entries in all: holding the bar for half a second logged no further press or release.
  EXPECT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1], "up 1 270,288");
}

TEST_F(InputDevicesTest, LosingFocusLiftsEveryFingerAndReleasesTheKeys) {
  devices_.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  devices_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  devices_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
  world_.Step();
  // Two fingers from three inputs: the mouse and the space bar each make one, while W only sets a
  // direction.
  ASSERT_EQ(Touch::Fingers().size(), 2u);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  // SDL sends all window changes under the one type SDL_WINDOWEVENT; this second field says which
  // change it was.
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  devices_.HandleEvent(focus);
  world_.Step();
  EXPECT_TRUE(Touch::Fingers().empty());
  EXPECT_EQ(devices_.KeyDirection(), glm::vec2(0, 0));
  EXPECT_FALSE(devices_.mouseDown());
  // The next press starts cleanly.
  devices_.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  world_.Step();
  EXPECT_EQ(Touch::Fingers().size(), 1u);
}

}  // namespace
}  // namespace velmora::engine
