// Every control of every screen the content has (each level's HUD with its pause overlay, menu,
// level list, settings, reset question, lost and victory screens, the level's own switches, and the
// consent pop-up) plays the click when it is clicked: one listener gives them all their sound, so
// a control added later cannot be silent by being forgotten.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/feedback/sound_switch.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/loader/game_loader.h"
#include "game/screens/game_menu.h"
#include "game/screens/register_screen_types.h"
#include "tests/core/core_test_support.h"

namespace velmora::game {
namespace {

constexpr const char* kClick = "ui_click";

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

class ButtonSounds : public ::testing::Test {
 protected:
  ButtonSounds() {
    GameLoader::menuDue = false;
    engine::FeedbackPlayer::OnSound.Add(this, &ButtonSounds::Heard);
  }
  ~ButtonSounds() override {
    engine::FeedbackPlayer::OnSound.RemoveAll(this);
    engine::SoundSwitch::Set(true, 1.0f);
    engine::Time::SetTimeScale(1);
  }

  void Heard(const engine::SoundRequest& request) { heard.push_back(request.clip); }

  // Clicks every control loaded now, each shown as a player would find it (its screen opened),
  // and expects the click from each one that acts on clicks. Answers how many were clicked.
  int ClickEveryControl(const std::string& where) {
    int clicked = 0;
    for (engine::Selectable* control : engine::FindObjectsOfType<engine::Selectable>(true)) {
      auto* handler = dynamic_cast<engine::IPointerClickHandler*>(control);
      if (!handler) continue;
      // Open the screen it is on: every hidden object above it is shown for the click.
      std::vector<engine::GameObject*> shown;
      for (engine::Transform* t = &control->transform(); t; t = t->parent()) {
        if (t->gameObject().activeSelf()) continue;
        t->gameObject().SetActive(true);
        shown.push_back(&t->gameObject());
      }
      if (control->IsInteractable()) {
        // Each click starts with the sound on. A click that switches it off is answered by the
        // silence it asked for; a switch is clicked twice, so that it also switches back on.
        engine::SoundSwitch::Set(true, 1.0f);
        const int clicks = dynamic_cast<engine::Toggle*>(control) ? 2 : 1;
        for (int i = 0; i < clicks; ++i) {
          heard.clear();
          handler->OnPointerClick({});
          const bool sounded = std::find(heard.begin(), heard.end(), kClick) != heard.end();
          EXPECT_EQ(sounded, engine::SoundSwitch::IsOn())
              << where << ": " << PathOf(control->gameObject()) << ", click " << i + 1
              << (sounded ? " sounds with the sound off" : " makes no sound");
        }
        ++clicked;
      }
      for (engine::GameObject* object : shown) object->SetActive(false);
    }
    return clicked;
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }

  engine::testing::TestWorld world{Options()};
  std::vector<std::string> heard;
};

TEST_F(ButtonSounds, EveryControlOfEveryLevelsScreensClicks) {
  const int levels = world.runtime().content().sceneCount();
  ASSERT_GT(levels, 1);
  for (int level = 1; level < levels; ++level) {
    ASSERT_TRUE(world.LoadScene(level));
    world.Step(3);
    // The level list's rows are made when the menu first opens.
    engine::FindObjectOfType<GameMenu>()->Open();
    EXPECT_GT(ClickEveryControl("level " + std::to_string(level)), 10) << "level " << level;
  }
}

TEST_F(ButtonSounds, EveryControlOfTheConsentPopUpClicks) {
  const auto popup = world.runtime().content().LoadTemplate("templates/consent_popup.json");
  ASSERT_TRUE(popup) << popup.error;
  engine::Instantiate(*popup.value);
  world.Step();
  EXPECT_GE(ClickEveryControl("the consent pop-up"), 1);
  // CONTINUE takes clicks once the box is ticked.
  engine::GameObject::Find("Accept Toggle")->GetComponent<engine::Toggle>()->SetIsOn(true);
  world.Step();
  heard.clear();
  auto* next = engine::GameObject::Find("Continue Button")->GetComponent<engine::Selectable>();
  ASSERT_TRUE(next->IsInteractable());
  dynamic_cast<engine::IPointerClickHandler*>(next)->OnPointerClick({});
  EXPECT_NE(std::find(heard.begin(), heard.end(), kClick), heard.end());
}

// A control that is not interactable (a locked row, a disabled button) takes no click, so it plays
// nothing either: the sound answers what the control did.
TEST_F(ButtonSounds, AControlThatIsNotInteractableStaysSilent) {
  ASSERT_TRUE(world.LoadScene(1));
  world.Step(3);
  auto* pause = engine::GameObject::Find("Pause Button")->GetComponent<engine::Selectable>();
  pause->SetInteractable(false);
  heard.clear();
  dynamic_cast<engine::IPointerClickHandler*>(pause)->OnPointerClick({});
  EXPECT_EQ(std::find(heard.begin(), heard.end(), kClick), heard.end());
}

}  // namespace
}  // namespace velmora::game
