// Fingers on the user interface belong to it: a press on a switch, fed through the same device
// path as a mouse, flips the switch and never reaches the player's gesture.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input_devices.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

SDL_Event Mouse(Uint32 type, glm::vec2 at) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<int>(at.x);
  e.button.y = static_cast<int>(at.y);
  return e;
}

// A level with the blade in the player's hand and an aim-assist box in the top left corner of a
// 1080 x 1920 screen (reference pixels are pixels).
struct SwitchLevel {
  test::GameWorld game;
  test::GameWorld::Player player{};
  Slicer* blade = nullptr;
  engine::Toggle* box = nullptr;
  engine::InputDevices mouse;

  static constexpr glm::vec2 kBoxCenter{120, 300};
  static constexpr glm::vec2 kArena{540, 900};

  SwitchLevel() {
    engine::Screen::SetSize(1080, 1920);
    engine::UiSystem::Of(game.world.runtime());
    game.Floor();
    game.Joystick();
    blade = &game.Blade({0, 1, 3});
    player = game.MakePlayer({0, 0, 0}, SummonStyle::TapOrHold);
    engine::GameObject& canvas = game.world.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& go = game.world.Create("Aim Assist Box");
    go.transform().SetParent(&canvas.transform());
    auto& rect = go.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.anchoredPosition = {kBoxCenter.x, -kBoxCenter.y};
    rect.sizeDelta = {120, 120};
    go.AddComponent<engine::UiImage>();
    box = &go.AddComponent<engine::Toggle>();
    box->SetIsOnWithoutNotify(false);
    box->onValueChanged.AddListener([this](bool on) { player.thrower->SetUseAimAssist(on); });
    game.world.Step();
    test::GameWorld::Give(*blade, *player.catcher);
    game.world.Step();
  }

  // Press, hold for `frames` frames, release: the mouse's events through the input devices.
  void Press(glm::vec2 at, int frames) {
    mouse.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, at));
    for (int i = 0; i < frames; ++i) game.world.Step();
    mouse.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, at));
    game.world.Step();
  }
};

TEST(UiFingers, APressOnTheBoxIsTheBoxsAndNeverTheGesturesWhateverItsLength) {
  // A short press would be a tap for the summon gestures; a long one would charge and, lifted,
  // throw. On the box neither may happen.
  for (int frames : {1, 3, 40}) {
    SwitchLevel level;
    level.mouse.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, SwitchLevel::kBoxCenter));
    for (int i = 0; i < frames; ++i) {
      level.game.world.Step();
      EXPECT_FALSE(level.player.character->charging()) << frames << " frames: no charge";
    }
    level.mouse.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, SwitchLevel::kBoxCenter));
    level.game.world.Step();
    EXPECT_TRUE(level.box->isOn) << frames << " frames: the box is ticked";
    EXPECT_TRUE(level.player.thrower->UseAimAssist()) << frames;
    EXPECT_TRUE(level.player.character->IsHoldingSlicer()) << frames << " frames: not thrown";
    EXPECT_EQ(level.player.character->taps(), 0) << frames << " frames: not a gesture tap";
    EXPECT_TRUE(engine::Touch::Fingers().empty()) << "gameplay never saw the finger";
  }
}

TEST(UiFingers, APressOnTheArenaStillChargesAndThrows) {
  SwitchLevel level;
  level.Press(SwitchLevel::kArena, 30);
  EXPECT_FALSE(level.box->isOn);
  EXPECT_FALSE(level.player.character->IsHoldingSlicer()) << "released: thrown";
}

TEST(UiFingers, AFingerThatLandedOnTheArenaStaysGameplaysWhenItSlidesOverTheBox) {
  SwitchLevel level;
  level.mouse.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, SwitchLevel::kArena));
  level.game.world.Step();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = static_cast<int>(SwitchLevel::kBoxCenter.x);
  move.motion.y = static_cast<int>(SwitchLevel::kBoxCenter.y);
  level.mouse.HandleEvent(move);
  level.game.world.Step();
  EXPECT_TRUE(level.player.character->charging());
  level.mouse.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, SwitchLevel::kBoxCenter));
  level.game.world.Step();
  EXPECT_FALSE(level.box->isOn) << "a finger is claimed where it lands, not where it lifts";
  EXPECT_FALSE(level.player.character->IsHoldingSlicer());
}

TEST(UiFingers, ASwitchedOffButtonLetsTheFingerThrough) {
  SwitchLevel level;
  level.box->SetInteractable(false);
  level.Press(SwitchLevel::kBoxCenter, 30);
  EXPECT_FALSE(level.box->isOn);
  EXPECT_FALSE(level.player.character->IsHoldingSlicer());
}

}  // namespace
}  // namespace velmora::game
