// Calling the blade back on a shipped level, through the same finger injection the devices use,
// with the game's services running: a thumb resting on the stick calls it (the stick's own dead
// zone swallows a resting thumb's jitter) while a deliberate small deflection only turns the
// character; the gesture chosen under Settings, Controls is the one every level plays; and every
// level's hint fits one line on the narrowest phone.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/rigidbody.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/loader/game_loader.h"
#include "game/non_physics_character.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/screens/register_screen_types.h"
#include "game/screens/settings_panel.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "tests/core/core_test_support.h"
#include "tests/game/progress/game_core.h"

namespace velmora::game {
namespace {

constexpr int kThumb = 3;
constexpr int kOtherFinger = 4;

class CallGestureTest : public ::testing::Test {
 protected:
  CallGestureTest() {
    GameLoader::menuDue = false;
    core = test::StartGameCore(store, settingsAsset, progressAsset);
    engine::TouchSystem::Of(world.runtime());
  }
  ~CallGestureTest() override {
    engine::Touch::ReleaseAll();
    world.Step();
    core->Shutdown();
    engine::Screen::SetSize(540, 960);
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }

  // Level 1 past its first frame, with the blade lying still on the floor out of the player's
  // reach (6 m ahead of it).
  void OpenLevelWithTheBladeAway() {
    ASSERT_TRUE(world.LoadScene(1));
    world.Step();
    blade().transform().SetPosition(player().transform().position() + engine::Vector3(0, 0.36f, 6));
    blade().body().SetVelocity(engine::Vector3(0.0f));
    world.StepSeconds(0.5);
    ASSERT_FALSE(player().IsHoldingSlicer());
    ASSERT_FALSE(blade().returning);
  }

  // Steps until the player holds the blade, at most `seconds`; answers whether it did.
  bool CaughtWithin(double seconds, const std::function<void(int)>& everyFrame = {}) {
    for (int frame = 0; frame < seconds * 60; ++frame) {
      if (everyFrame) everyFrame(frame);
      world.Step();
      if (player().IsHoldingSlicer()) return true;
    }
    return false;
  }

  void Tap(glm::vec2 at, int finger = kOtherFinger) {
    engine::Touch::InjectDown(finger, at);
    world.Step(3);
    engine::Touch::InjectUp(finger);
    world.Step(3);
  }

  static NonPhysicsCharacter& player() { return *engine::FindObjectOfType<NonPhysicsCharacter>(); }
  static Slicer& blade() { return *engine::FindObjectOfType<Slicer>(); }
  static engine::FixedJoystick& stick() {
    return *engine::FindObjectOfType<engine::FixedJoystick>();
  }
  GameSettings& settings() { return *GameSettings::Running(); }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  std::unique_ptr<Core> core;
};

// A thumb that lands a little off the stick's centre and rolls by a few pixels while it rests
// (offsets and jitter in fractions of the stick's radius, which scales with the screen) reads as
// a stick at rest: the hold counts and the blade flies back into the hand.
TEST_F(CallGestureTest, AThumbRestingOnTheStickCallsTheBladeAtEveryPhoneSize) {
  struct Size {
    int width, height;
  } const sizes[] = {{360, 640}, {390, 844}, {540, 960}, {1080, 2340}};
  struct Rest {
    glm::vec2 offset;  // fractions of the radius, y down as on screen
    float jitter;      // how far it rolls each way, fraction of the radius
  } const rests[] = {{{0.01f, 0.0f}, 0.0f},
                     {{0.0f, -0.03f}, 0.02f},
                     {{0.05f, 0.05f}, 0.03f},
                     {{-0.08f, 0.02f}, 0.04f}};
  for (const Size& size : sizes) {
    for (const Rest& rest : rests) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " offset " +
                   std::to_string(rest.offset.x) + "," + std::to_string(rest.offset.y));
      engine::Screen::SetSize(size.width, size.height);
      OpenLevelWithTheBladeAway();
      const float r = stick().RadiusPixels();
      const glm::vec2 rest0 = stick().CenterPixels() + rest.offset * r;
      engine::Touch::InjectDown(kThumb, rest0);
      const engine::Vector3 start = player().transform().position();
      const bool caught = CaughtWithin(3.0, [&](int frame) {
        // A slow roll round the resting point, a few pixels each way.
        const float a = static_cast<float>(frame) * 0.7f;
        engine::Touch::InjectMove(
            kThumb, rest0 + glm::vec2(std::cos(a), std::sin(a * 1.3f)) * rest.jitter * r);
      });
      EXPECT_TRUE(caught);
      EXPECT_LT(glm::distance(player().transform().position(), start), 0.01f)
          << "the character stood still";
      engine::Touch::InjectUp(kThumb);
      world.Step(2);
    }
  }
}

// A deliberate small push (inside the character's movement dead zone) turns the character and
// its aim without moving it, and, being a movement, does not call the blade.
TEST_F(CallGestureTest, ADeliberateSmallDeflectionTurnsWithoutMovingAndDoesNotCall) {
  for (const glm::vec2 push :
       {glm::vec2(0.22f, 0), glm::vec2(0, 0.25f), glm::vec2(-0.18f, -0.1f)}) {
    SCOPED_TRACE(std::to_string(push.x) + "," + std::to_string(push.y));
    OpenLevelWithTheBladeAway();
    const engine::Vector3 start = player().transform().position();
    engine::Touch::InjectDown(kThumb, stick().CenterPixels() + push * stick().RadiusPixels());
    EXPECT_FALSE(CaughtWithin(3.0));
    EXPECT_FALSE(blade().returning) << "no call";
    EXPECT_LT(glm::distance(player().transform().position(), start), 0.01f) << "no step";
    const engine::Vector3 aim = player().thrower->JoystickThrowDir();
    const engine::Vector3 want = engine::Normalized(engine::Vector3(push.x, 0, -push.y));
    EXPECT_GT(glm::dot(aim, want), 0.99f) << "the aim follows the push";
    engine::Touch::InjectUp(kThumb);
    world.Step(2);
  }
}

// Each of the five styles, chosen under Controls, is the gesture the level plays: it calls the
// blade back played on the open screen, whatever style the level's template names.
TEST_F(CallGestureTest, EachChosenStyleCallsTheBladeThroughInput) {
  const glm::vec2 open{150, 420};
  for (const SummonStyle style : kSummonStyles) {
    SCOPED_TRACE(SettingsPanel::SummonStyleName(style));
    settings().SetSummonStyle(style);
    OpenLevelWithTheBladeAway();
    ASSERT_EQ(player().summonStyle, style);
    bool caught = false;
    switch (style) {
      case SummonStyle::Hold:
        engine::Touch::InjectDown(kOtherFinger, open);
        caught = CaughtWithin(3.0);
        break;
      case SummonStyle::TapAndHold:
        Tap(open);
        engine::Touch::InjectDown(kOtherFinger, open);
        caught = CaughtWithin(3.0);
        break;
      case SummonStyle::TapOrHold:
        Tap(open);
        engine::Touch::InjectDown(kOtherFinger, open);
        world.Step(3);
        engine::Touch::InjectUp(kOtherFinger);  // the press alone calls
        caught = CaughtWithin(3.0);
        break;
      case SummonStyle::Release:
        Tap(open);
        caught = CaughtWithin(3.0);
        break;
      case SummonStyle::DoubleTap:
        Tap(open);
        Tap(open);
        caught = CaughtWithin(3.0);
        break;
    }
    EXPECT_TRUE(caught);
    engine::Touch::ReleaseAll();
    world.Step(2);
  }
}

// Under the default style a quick tap, another level's old gesture, neither calls the blade nor
// (with an empty hand) does anything else: the blade stays where it lies.
TEST_F(CallGestureTest, UnderTheDefaultStyleATapDoesNotCall) {
  ASSERT_EQ(settings().summonStyle(), SummonStyle::Hold);
  OpenLevelWithTheBladeAway();
  const engine::Vector3 lying = blade().transform().position();
  Tap({150, 420});
  Tap({150, 420});
  world.StepSeconds(1);
  EXPECT_FALSE(blade().returning);
  EXPECT_LT(glm::distance(blade().transform().position(), lying), 0.05f);
}

// The Controls row: its button steps through the five styles and round again, the row shows the
// chosen one, the level follows at once, and the choice is written to the save.
TEST_F(CallGestureTest, TheControlsButtonStepsThroughTheStylesAndTheLevelFollows) {
  ASSERT_TRUE(world.LoadScene(1));
  world.Step();
  auto& panel = *engine::FindObjectOfType<SettingsPanel>();
  panel.Open();
  engine::GameObject* button = engine::GameObject::Find("Call Style Button");
  ASSERT_NE(button, nullptr);
  const engine::Text* name = panel.summonStyleText.Get();
  const engine::Text* how = panel.summonStyleHint.Get();
  ASSERT_NE(name, nullptr);
  ASSERT_NE(how, nullptr);
  EXPECT_EQ(name->text, "HOLD");
  for (std::size_t i = 1; i <= std::size(kSummonStyles); ++i) {
    const SummonStyle want = kSummonStyles[i % std::size(kSummonStyles)];
    button->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(settings().summonStyle(), want);
    EXPECT_EQ(player().summonStyle, want);
    EXPECT_EQ(name->text, SettingsPanel::SummonStyleName(want));
    EXPECT_EQ(how->text, SettingsPanel::SummonStyleHint(want));
  }
  settings().SetSummonStyle(SummonStyle::Release);
  EXPECT_TRUE(settings().IsDirtySaveData());
  panel.Close();
}

int LevelCount() {
  std::ifstream build(std::filesystem::path(VELMORA_SOURCE_DIR) / "content" / "build.json");
  return static_cast<int>(nlohmann::json::parse(build).at("scenes").size());
}

// Measured as the user interface lays text out, on a 360 x 640 screen: every level's hint, and
// the Controls row's line for every style, take one line.
TEST_F(CallGestureTest, EveryHintFitsOneLineOnANarrowPhone) {
  engine::Screen::SetSize(360, 640);
  for (int level = 1; level < LevelCount(); ++level) {
    SCOPED_TRACE("build index " + std::to_string(level));
    ASSERT_TRUE(world.LoadScene(level));
    world.Step();
    engine::GameObject* hint = engine::GameObject::Find("Hint");
    ASSERT_NE(hint, nullptr);
    const engine::Text& text = *hint->GetComponent<engine::Text>();
    EXPECT_FALSE(text.text.empty());
    EXPECT_EQ(text.Layout().lineCount, 1) << text.text;
  }
  auto& panel = *engine::FindObjectOfType<SettingsPanel>();
  panel.Open();
  for (const SummonStyle style : kSummonStyles) {
    settings().SetSummonStyle(style);
    EXPECT_EQ(panel.summonStyleHint->Layout().lineCount, 1) << panel.summonStyleHint->text;
    EXPECT_EQ(panel.summonStyleText->Layout().lineCount, 1) << panel.summonStyleText->text;
  }
  panel.Close();
}

}  // namespace
}  // namespace velmora::game
