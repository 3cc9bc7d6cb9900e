/*
 * Feeds hand-made SDL events to the window event handler and checks where each one ends up: in its
 * own flags, in the application callbacks of a behaviour, in the touch system, in the key devices,
 * or in the console and overlay of the UI. No window is opened. Flags and callbacks can be read
 * right after an event is sent, while touch changes are read after a world step.
 */
#include "engine/window/window_events.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/input/input_devices.h"
#include "engine/packages/touch/touch.h"
#include "engine/testing/test_world.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine {
namespace {

// Records into a list the test owns, so the record outlives the object (the quit path destroys it).
class AppEvents : public Behaviour {
 public:
  // Has to be set before the first event, since the callbacks use it without a check. SetUp does
  // so as soon as the component is added.
  std::vector<std::string>* seen = nullptr;

 protected:
  void OnApplicationPause(bool paused) override { seen->push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { seen->push_back(focused ? "focus" : "blur"); }
  void OnApplicationQuit() override { seen->push_back("quit"); }
};

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event KeyDown(SDL_Scancode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  return e;
}

class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TouchSystem::Of(world_.runtime());
    ui_ = &UiSystem::Of(world_.runtime());
    world_.Create("App").AddComponent<AppEvents>().seen = &seen_;
  }
  void Send(const SDL_Event& e) { events_.Handle(e, world_.runtime(), devices_, ui_); }

  testing::TestWorld world_;
  InputDevices devices_;
  UiSystem* ui_ = nullptr;
  std::vector<std::string> seen_;
  WindowEvents events_;
};

TEST_F(WindowEventsTest, MinimisingPausesOnceAndRestoringResumes) {
  Send(Window(SDL_WINDOWEVENT_MINIMIZED));
  Send(Window(SDL_WINDOWEVENT_MINIMIZED));  // repeated: still one pause
  EXPECT_TRUE(events_.minimized);
  Send(Window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(events_.minimized);
  Send(Window(SDL_WINDOWEVENT_SHOWN));  // shown while not minimised: nothing
  EXPECT_EQ(seen_, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(WindowEventsTest, FocusChangesReachTheFocusCallbacksAndLiftFingers) {
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 10;
  press.button.y = 10;
  Send(press);
  // The press shows up among the fingers after a step. Without this check, the empty list further
  // down would prove nothing.
  world_.Step();
  ASSERT_EQ(Touch::Fingers().size(), 1u);
  // No button release is ever sent, so losing the focus is what lifts the finger.
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  world_.Step();
  EXPECT_TRUE(Touch::Fingers().empty());
  Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(seen_, (std::vector<std::string>{"blur", "focus"}));
}

TEST_F(WindowEventsTest, ClosingEndsTheLoopAndTheQuitPathRunsOnce) {
  Send(Window(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(events_.closing);
  // A second handler starts with its flag down, so the quit event has to raise it without help
  // from the window close above.
  WindowEvents other;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  other.Handle(quit, world_.runtime(), devices_, ui_);
  EXPECT_TRUE(other.closing);
  world_.runtime().Shutdown();  // what the host does after its loop
  // Two closing events and one shutdown leave a single pause followed by a single quit.
  EXPECT_EQ(seen_, (std::vector<std::string>{"pause", "quit"}));
}

TEST_F(WindowEventsTest, ResizesAreReportedAndTheConsoleKeyTogglesTheConsole) {
  Send(Window(SDL_WINDOWEVENT_SIZE_CHANGED));
  EXPECT_TRUE(events_.resized);
  EXPECT_FALSE(ui_->console().visible());
  Send(KeyDown(SDL_SCANCODE_F1));
  EXPECT_TRUE(ui_->console().visible());
  // F1 opened the console and this key closes it, so both act on the same switch.
  Send(KeyDown(SDL_SCANCODE_GRAVE));
  EXPECT_FALSE(ui_->console().visible());
  Send(KeyDown(SDL_SCANCODE_D));  // other keys go to the devices
  EXPECT_EQ(devices_.KeyDirection(), glm::vec2(1, 0));
  EXPECT_FALSE(ui_->console().visible());
}

// Holds the open state in a plain field that the test can read, and draws nothing.
struct Overlay : UiOverlay {
  bool shown = false;
  bool open() const override { return shown; }
  void SetOpen(bool open) override { shown = open; }
  void Draw(Runtime&) override {}
};

TEST_F(WindowEventsTest, TheKeyBesideTheConsolesTogglesTheOverlayAndGameKeysStillPass) {
  Send(KeyDown(SDL_SCANCODE_F2));  // no overlay attached: nothing, and no crash
  Overlay overlay;
  ui_->SetOverlay(&overlay);
  Send(KeyDown(SDL_SCANCODE_F2));
  EXPECT_TRUE(overlay.shown);
  EXPECT_FALSE(ui_->console().visible());
  // Open but not typing into a field: the game's keys are the game's.
  Send(KeyDown(SDL_SCANCODE_D));
  // D gives a direction of one to the right, which shows that the key reached the devices with the
  // overlay open.
  EXPECT_EQ(devices_.KeyDirection(), glm::vec2(1, 0));
  Send(KeyDown(SDL_SCANCODE_F2));
  EXPECT_FALSE(overlay.shown);
  // The overlay is a local of this test while the UI system lives on in the fixture, so it is
  // detached before it goes out of scope.
  ui_->SetOverlay(nullptr);
}

}  // namespace
}  // namespace velmora::engine
