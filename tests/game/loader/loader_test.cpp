// The loader scene: waiting for the Core, the consent pop-up and its states, the play-time
// tracker, the first game scene, and links in texts.

#include <gtest/gtest.h>

#include "analytics/analytics_time_tracker.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/loader/game_loader.h"
#include "game/loader/register_loader_types.h"
#include "game/loader/text_link_opener.h"
#include "game/loader/user_consent_popup.h"
#include "tests/analytics/analytics_test_support.h"

namespace velmora::game {
namespace {

// Steps a test world frame by frame and judges the loader by what appears in it: copies with a
// (Clone) suffix, the consent status, and a logged error that stands for the scene load. Tests
// that need the Core call StartCore themselves, so one of them can run the loader before there is
// a Core. The helpers build the pop-up and tracker templates in code and give them to a live
// loader, which then works during the Step calls that follow. The pop-up and link tests leave the
// loader out and drive their component directly.
class LoaderTest : public testing::AnalyticsCoreTest {
 protected:
  LoaderTest() { RegisterLoaderTypes(world.registry()); }

  // A stand-in template: an object under an inactive holder, so the original never wakes while
  // its copies (roots) do.
  engine::GameObject& Template(const std::string& name) {
    if (!holder_) {
      holder_ = &world.Create("Templates");
      holder_->SetActive(false);
    }
    engine::GameObject& go = world.Create(name);
    // Parented before the caller adds components, so those land on an object that is already
    // inactive. Its own active flag stays on, which is why a copy made as a root is active.
    go.transform().SetParent(&holder_->transform(), false);
    return go;
  }

  engine::GameObject& PopupTemplate() {
    engine::GameObject& popup = Template("Consent Popup");
    engine::GameObject& box = world.Create("Accept");
    box.transform().SetParent(&popup.transform(), false);
    auto& toggle = box.AddComponent<engine::Toggle>();
    // Ticked here, the opposite of what a fresh pop-up must show, so the test's first check passes
    // only if the pop-up clears the box itself.
    toggle.isOn = true;
    engine::GameObject& button = world.Create("Continue");
    button.transform().SetParent(&popup.transform(), false);
    auto& b = button.AddComponent<engine::Button>();
    engine::GameObject& label = world.Create("Label");
    label.transform().SetParent(&button.transform(), false);
    auto& text = label.AddComponent<engine::Text>();
    auto& p = popup.AddComponent<UserConsentPopup>();
    p.acceptToggle = &toggle;
    p.continueButton = &b;
    p.continueButtonText = &text;
    return popup;
  }

  GameLoader& Loader() {
    engine::GameObject& tracker = Template("Tracker");
    tracker.AddComponent<AnalyticsTimeTracker>();
    engine::GameObject& go = world.Create("Loader");
    auto& loader = go.AddComponent<GameLoader>();
    // The loader is a live root, so its templates are assigned right after it is added, in time
    // for the first Step of the test.
    loader.timeTracker = &tracker;
    loader.consentPopup = &PopupTemplate();
    return loader;
  }

  int Count(const std::string& name) {
    int n = 0;
    // Matches the whole name: "Tracker (Clone)" counts the copies and leaves out the template
    // called "Tracker".
    for (auto* go : engine::FindObjectsOfType<engine::GameObject>()) n += go->name() == name;
    return n;
  }
  bool LoadRequested() {
    return world.log().Contains(engine::LogType::Error, "Scene with build index 1");
  }

  engine::GameObject* holder_ = nullptr;
};

TEST_F(LoaderTest, PopupStartsLockedFollowsTheBoxAndAcceptsBothOnContinue) {
  StartCore();
  engine::GameObject& popup = engine::Instantiate(PopupTemplate());
  auto* p = popup.GetComponent<UserConsentPopup>();
  world.Step();
  EXPECT_FALSE(p->acceptToggle->isOn);
  EXPECT_FALSE(p->continueButton->interactable);
  EXPECT_FLOAT_EQ(p->continueButtonText->color.a, 0.5f);
  p->acceptToggle->SetIsOn(true);
  EXPECT_TRUE(p->continueButton->interactable);
  EXPECT_FLOAT_EQ(p->continueButtonText->color.a, 1.0f);
  p->acceptToggle->SetIsOn(false);
  EXPECT_FALSE(p->continueButton->interactable);
  p->continueButton->Press();  // not interactable: ignored
  // Gives the ignored press a frame to take effect, so Undefined here means it was dropped and not
  // just delayed.
  world.Step();
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Undefined);
  p->acceptToggle->SetIsOn(true);
  p->continueButton->Press();
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Accepted);
  EXPECT_EQ(consent->AgeRestrictedAccepted(), ConsentStatus::Accepted);
  // Taken while the pop-up still exists. The handle turns false once the object is gone, whereas
  // the reference could no longer be used after the next Step.
  engine::Handle<engine::GameObject> handle(&popup);
  world.Step();
  EXPECT_FALSE(handle);
}

TEST_F(LoaderTest, FirstStartWaitsForTheCoreAndTheAnswerThenTracksAndLoadsOnce) {
  Loader();
  world.Step(3);  // no Core yet: waits
  EXPECT_EQ(Count("Consent Popup (Clone)"), 0);
  StartCore();
  world.Step(2);
  ASSERT_EQ(Count("Consent Popup (Clone)"), 1);
  // Five idle frames show that the loader waits for the answer, not for a number of frames.
  world.Step(5);
  EXPECT_EQ(Count("Tracker (Clone)"), 0);  // not before the answer
  EXPECT_FALSE(LoadRequested());
  auto* popup = engine::FindObjectOfType<UserConsentPopup>();
  popup->acceptToggle->SetIsOn(true);
  popup->continueButton->Press();
  // Stops at the first frame with the request, at most five on, so the tracker checks below see
  // the state at that moment.
  for (int frame = 0; frame < 5 && !LoadRequested(); ++frame) world.Step();
  ASSERT_TRUE(LoadRequested());
  EXPECT_EQ(Count("Tracker (Clone)"), 1);
  // By the frame the load is asked for, the tracker has had its first frame and survives loads.
  auto* tracker = engine::FindObjectOfType<AnalyticsTimeTracker>();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(tracker->gameObject().scene(), &world.runtime().survivorsScene());
}

TEST_F(LoaderTest, AcceptedGdprSkipsThePopupAndDeniedAsksAgain) {
  StartCore();
  consent->SetConsentStatus(ConsentTypes::GDPR, true);  // the age question stays open
  Loader();
  world.Step(3);
  EXPECT_EQ(Count("Consent Popup (Clone)"), 0);
  EXPECT_EQ(Count("Tracker (Clone)"), 1);
  EXPECT_TRUE(LoadRequested());

  // The first loader has already finished, so the single pop-up counted below comes from the
  // second one.
  consent->SetConsentStatus(ConsentTypes::GDPR, false);
  Loader();
  world.Step(3);
  EXPECT_EQ(Count("Consent Popup (Clone)"), 1);
}

TEST_F(LoaderTest, ATappedLinkOpensItsAddressAndATapElsewhereNothing) {
  std::vector<std::string> opened;
  engine::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  engine::GameObject& canvas = world.Create("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::GameObject& go = world.Create("Privacy Text");
  go.transform().SetParent(&canvas.transform(), false);
  go.AddComponent<engine::RectTransform>();
  auto& text = go.AddComponent<engine::Text>();
  text.text = R"(<link="https://example.com/privacy">Privacy policy</link> and more words here)";
  auto& opener = go.AddComponent<TextLinkOpener>();
  world.Step();
  const auto layout = text.Layout();
  glm::vec2 onLink{0}, offLink{0};
  for (const auto& g : layout.glyphs) {
    const glm::vec2 centre = g.box.center();
    // Later glyphs overwrite earlier ones, so each point ends on the last glyph that matches.
    if (g.link == 0) onLink = centre;
    if (g.link == -1 && g.begin > 30) offLink = centre;
  }
  opener.OnPointerClick({.position = offLink});
  EXPECT_TRUE(opened.empty());
  opener.OnPointerClick({.position = onLink});
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy"});
  // The opener is process-wide and captures the local list by reference, so it must be removed
  // before the list goes out of scope.
  engine::Application::SetUrlOpener({});
}

}  // namespace
}  // namespace velmora::game
