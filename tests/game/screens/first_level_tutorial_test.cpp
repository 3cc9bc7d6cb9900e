// The first level teaches by doing, on the shipped level with the game's services running and
// every gesture made through the same finger injection the devices use: the ghost finger shows
// one step at a time and each waits until the player has done it (hold, release, then the call in
// the style chosen under Settings, Controls), each step's start and end reach the analytics as
// the framework's tutorial step events, SKIP ends it without throwing, and once done (or skipped)
// it never shows again, also after a restart.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics_platform.h"
#include "analytics/analytics_service.h"
#include "analytics/analytics_settings.h"
#include "analytics/user_consent_service_creator.h"
#include "analytics/user_consent_settings.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/screen.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/loader/game_loader.h"
#include "game/non_physics_character.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/screens/first_level_tutorial.h"
#include "game/screens/register_screen_types.h"
#include "game/slicer.h"
#include "tests/core/core_test_support.h"

namespace velmora::game {
namespace {

using Step = FirstLevelTutorial::Step;

constexpr int kThumb = 3;
constexpr int kOtherFinger = 4;

// Notes the tutorial events it receives as "tutorial_begin hold v1".
class TutorialEventLog : public IAnalyticsPlatform {
 public:
  explicit TutorialEventLog(std::vector<std::string>& log) : log_(&log) {}
  void Initialize() override {}
  void SendEvent(const std::string& name, const AnalyticsData& data) override {
    if (name.rfind("tutorial_", 0) != 0) return;
    std::int64_t version = -1;
    const AnalyticsValue* v = data.Find("tutorialVersion");
    if (v) (void)v->ToInt64(version);
    const AnalyticsValue* step = data.Find("tutorialStep");
    const std::string* text = step ? step->As<std::string>() : nullptr;
    log_->push_back(name + " " + (text ? *text : "?") + " v" + std::to_string(version));
  }
  void SetProperty(const std::string&, const AnalyticsValue&) override {}
  void SendPurchaseEvent(const PurchaseEventData&) override {}
  void SetTrackingState(bool) override {}
  bool HasConsent() const override { return true; }
  PlatformType Type() const override { return PlatformType::Standard; }

 private:
  std::vector<std::string>* log_;
};

class SharedServiceCreator : public ServiceCreator {
 public:
  explicit SharedServiceCreator(std::shared_ptr<IVelmoraService> s) : service_(std::move(s)) {}
  std::shared_ptr<IVelmoraService> CreateService() override { return service_; }

 private:
  std::shared_ptr<IVelmoraService> service_;
};

class FirstLevelTutorialTest : public ::testing::Test {
 protected:
  FirstLevelTutorialTest() {
    GameLoader::menuDue = false;
    StartCore();
    engine::TouchSystem::Of(world.runtime());
    engine::UiSystem::Of(world.runtime());
  }
  ~FirstLevelTutorialTest() override {
    engine::Touch::ReleaseAll();
    world.Step();
    core->Shutdown();
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }

  // The game's two services and an analytics service that tracks into the event log.
  void StartCore() {
    analytics = std::make_shared<AnalyticsService>(
        &analyticsSettings, std::vector<std::shared_ptr<IAnalyticsPlatform>>{
                                std::make_shared<TutorialEventLog>(events)});
    analyticsCreator = std::make_unique<SharedServiceCreator>(analytics);
    core = std::make_unique<Core>();
    core->saveSettings.secure.encrypted = false;
    core->SetPreferenceStore(&store);
    consentCreator.settings = &consentSettings;
    core->serviceCreators = {&settingsAsset, &progressAsset, analyticsCreator.get(),
                             &consentCreator};
    core->Initialize();
    analytics->StartTracking();
  }
  void Restart() {
    core->OnQuit();
    core.reset();
    StartCore();
  }

  void OpenLevel() {
    ASSERT_TRUE(world.LoadScene(1));
    world.Step(5);
  }

  static NonPhysicsCharacter& player() { return *engine::FindObjectOfType<NonPhysicsCharacter>(); }
  static Slicer& blade() { return *engine::FindObjectOfType<Slicer>(); }
  static FirstLevelTutorial& tutorial() { return *engine::FindObjectOfType<FirstLevelTutorial>(); }
  static glm::vec2 Stick() { return engine::FindObjectOfType<engine::FixedJoystick>()->CenterPixels(); }
  static float StickRadius() {
    return engine::FindObjectOfType<engine::FixedJoystick>()->RadiusPixels();
  }
  // A point of the open screen, away from the controls.
  static glm::vec2 Open() {
    return {0.28f * static_cast<float>(engine::Screen::width()),
            0.35f * static_cast<float>(engine::Screen::height())};
  }
  static std::string Word() { return tutorial().word->text; }

  void Tap(glm::vec2 at, int finger = kOtherFinger) {
    engine::Touch::InjectDown(finger, at);
    world.Step(3);
    engine::Touch::InjectUp(finger);
    world.Step(3);
  }
  // Charges with the thumb on the stick for `seconds`, then lifts it (a throw).
  void ChargeAndThrow(double seconds) {
    engine::Touch::InjectDown(kThumb, Stick());
    world.StepSeconds(seconds);
    engine::Touch::InjectUp(kThumb);
    world.Step();
  }
  // Steps until the thrown blade lies still enough to be called (at most 6 s).
  void UntilTheBladeRests() {
    for (int frame = 0; frame < 360 && (blade().IsGoingTooFastToSummon() || !blade().launched());
         ++frame)
      world.Step();
    world.Step();
  }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  AnalyticsSettings analyticsSettings;
  UserConsentSettings consentSettings;
  UserConsentServiceCreator consentCreator;
  std::shared_ptr<AnalyticsService> analytics;
  std::unique_ptr<SharedServiceCreator> analyticsCreator;
  std::unique_ptr<Core> core;
  std::vector<std::string> events;
};

// Hold, release, call: each step is on screen with its word and waits, through time without
// input and through input that is not its gesture, until its own action is done.
TEST_F(FirstLevelTutorialTest, EachStepWaitsUntilThePlayerHasDoneItThenTheNextComes) {
  OpenLevel();
  ASSERT_TRUE(player().IsHoldingSlicer()) << "level 1 starts with the blade at the player's feet";
  EXPECT_EQ(tutorial().step(), Step::Hold);
  EXPECT_TRUE(tutorial().prompting());
  EXPECT_EQ(Word(), "HOLD");
  world.StepSeconds(3);
  EXPECT_EQ(tutorial().step(), Step::Hold) << "nothing done, nothing learnt";

  engine::Touch::InjectDown(kThumb, Stick());
  world.StepSeconds(1.0);
  EXPECT_EQ(tutorial().step(), Step::Hold) << "a quarter of the spin is not yet a charge";
  // Aimed aside (a push short of a step), so that the blade does not come straight back.
  engine::Touch::InjectMove(kThumb, Stick() + glm::vec2(0.2f, -0.12f) * StickRadius());
  world.StepSeconds(1.2);
  EXPECT_EQ(tutorial().step(), Step::Release);
  EXPECT_TRUE(tutorial().prompting());
  EXPECT_EQ(Word(), "LET GO");
  world.StepSeconds(1.0);
  EXPECT_EQ(tutorial().step(), Step::Release) << "still holding";
  engine::Touch::InjectUp(kThumb);
  world.Step();
  EXPECT_FALSE(player().IsHoldingSlicer());
  EXPECT_EQ(tutorial().step(), Step::Call);
  if (blade().IsGoingTooFastToSummon()) {
    EXPECT_FALSE(tutorial().prompting()) << "it still flies";
  }

  UntilTheBladeRests();
  EXPECT_TRUE(tutorial().prompting());
  EXPECT_EQ(Word(), "HOLD TO CALL");
  Tap(Open());  // not the call gesture (Hold is the default style)
  world.StepSeconds(2);
  EXPECT_EQ(tutorial().step(), Step::Call);
  EXPECT_FALSE(blade().returning);

  engine::Touch::InjectDown(kOtherFinger, Open());
  for (int frame = 0; frame < 180 && tutorial().teaching(); ++frame) world.Step();
  EXPECT_TRUE(blade().returning || player().IsHoldingSlicer());
  EXPECT_FALSE(tutorial().teaching());
  EXPECT_FALSE(tutorial().panel->activeSelf());
  EXPECT_TRUE(GameProgress::Running()->tutorialDone());
  engine::Touch::InjectUp(kOtherFinger);
  world.Step();

  const std::vector<std::string> expected = {
      "tutorial_begin hold v1",    "tutorial_complete hold v1", "tutorial_begin release v1",
      "tutorial_complete release v1", "tutorial_begin call v1",    "tutorial_complete call v1"};
  EXPECT_EQ(events, expected);
}

// A throw at once (a short press) was a hold and a release both: the lesson goes on to the call.
// A blade picked up by walking over it is not a call: the call's finger goes away while the hand
// holds the blade, and the step waits for the next time the hand is empty.
TEST_F(FirstLevelTutorialTest, AQuickThrowCountsAsTheHoldAndTheReleaseAndAWalkIsNoCall) {
  OpenLevel();
  ChargeAndThrow(0.2);
  EXPECT_EQ(tutorial().step(), Step::Call);
  EXPECT_EQ(events.size(), 5u);
  UntilTheBladeRests();
  EXPECT_TRUE(tutorial().prompting());
  player().transform().SetPosition(blade().transform().position() * engine::Vector3(1, 0, 1));
  for (int frame = 0; frame < 30 && !player().IsHoldingSlicer(); ++frame) world.Step();
  ASSERT_TRUE(player().IsHoldingSlicer());
  world.Step();
  EXPECT_EQ(tutorial().step(), Step::Call);
  EXPECT_FALSE(tutorial().prompting());
  player().transform().SetPosition({0, 0, -6});  // back on the open floor near the start
  world.Step(2);
  ChargeAndThrow(0.2);
  UntilTheBladeRests();
  EXPECT_EQ(tutorial().step(), Step::Call);
  EXPECT_TRUE(tutorial().prompting());
}

// The call step shows and waits for the style in force: its word, and only its gesture ends it.
TEST_F(FirstLevelTutorialTest, TheCallStepTeachesTheCallStyleInForce) {
  struct Case {
    SummonStyle style;
    const char* word;
  } const cases[] = {{SummonStyle::Hold, "HOLD TO CALL"},
                     {SummonStyle::TapAndHold, "TAP, HOLD"},
                     {SummonStyle::DoubleTap, "DOUBLE TAP"},
                     {SummonStyle::TapOrHold, "TAP, PRESS"},
                     {SummonStyle::Release, "TAP TO CALL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    GameProgress::Running()->Reset();
    GameSettings::Running()->SetSummonStyle(c.style);
    OpenLevel();
    ASSERT_EQ(player().summonStyle, c.style);
    ASSERT_EQ(tutorial().step(), Step::Hold);
    ChargeAndThrow(2.2);
    UntilTheBladeRests();
    ASSERT_EQ(tutorial().step(), Step::Call);
    EXPECT_TRUE(tutorial().prompting());
    EXPECT_EQ(Word(), c.word);
    switch (c.style) {
      case SummonStyle::Hold:
        engine::Touch::InjectDown(kOtherFinger, Open());
        world.StepSeconds(1.5);
        engine::Touch::InjectUp(kOtherFinger);
        break;
      case SummonStyle::TapAndHold:
        Tap(Open());
        engine::Touch::InjectDown(kOtherFinger, Open());
        world.StepSeconds(1.0);
        engine::Touch::InjectUp(kOtherFinger);
        break;
      case SummonStyle::DoubleTap:
        Tap(Open());
        Tap(Open());
        break;
      case SummonStyle::TapOrHold:
        Tap(Open());
        engine::Touch::InjectDown(kOtherFinger, Open());
        world.Step(3);
        engine::Touch::InjectUp(kOtherFinger);
        break;
      case SummonStyle::Release:
        Tap(Open());
        break;
    }
    world.Step();
    EXPECT_FALSE(tutorial().teaching()) << "the style's own gesture calls the blade";
    EXPECT_TRUE(GameProgress::Running()->tutorialDone());
    engine::Touch::ReleaseAll();
    world.Step();
  }
}

// SKIP, tapped through the input, ends the lesson without throwing; the level played again, and
// the game started again, do not show it.
TEST_F(FirstLevelTutorialTest, SkipEndsItAndASecondPlayDoesNotShowIt) {
  OpenLevel();
  ASSERT_TRUE(tutorial().teaching());
  engine::GameObject* skip = engine::GameObject::Find("Skip Button");
  ASSERT_NE(skip, nullptr);
  Tap(skip->GetComponent<engine::RectTransform>()->ScreenRect().center(), kThumb);
  EXPECT_FALSE(tutorial().teaching());
  EXPECT_FALSE(tutorial().panel->activeSelf());
  EXPECT_TRUE(player().IsHoldingSlicer()) << "the tap was the button's, not a throw";
  EXPECT_EQ(events, std::vector<std::string>{"tutorial_begin hold v1"});

  OpenLevel();
  EXPECT_FALSE(tutorial().teaching());
  EXPECT_FALSE(tutorial().panel->activeSelf());
  Restart();
  OpenLevel();
  EXPECT_FALSE(tutorial().teaching());
}

// Without a save to say whether the lesson was done (a test scene, a tool), it never shows.
TEST_F(FirstLevelTutorialTest, NoRunningSaveNoLesson) {
  core->Shutdown();
  OpenLevel();
  EXPECT_FALSE(tutorial().teaching());
  EXPECT_FALSE(tutorial().panel->activeSelf());
  StartCore();
}

}  // namespace
}  // namespace velmora::game
