// The level events a shipped level sends through the analytics service: one start per attempt and
// exactly one ending (won, lost, quit), with the attempt's figures, on a Core running the
// analytics and consent services beside the game's own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_json.h"
#include "analytics/analytics_service.h"
#include "analytics/user_consent_service.h"
#include "analytics/user_consent_service_creator.h"
#include "game/combat/player_health.h"
#include "game/gameloop.h"
#include "game/loader/game_loader.h"
#include "game/screens/level_events.h"
#include "game/screens/register_screen_types.h"
#include "game/screens/restart_level.h"
#include "game/sliceable.h"
#include "tests/core/core_test_support.h"
#include "tests/game/progress/game_core.h"

namespace velmora::game {
namespace {

// The events it receives, with their parameters as JSON.
class EventRecorder : public IAnalyticsPlatform {
 public:
  // One received event, its parameters already turned to JSON, so the tests can read a figure by
  // its key without going through AnalyticsData.
  struct Sent {
    std::string name;
    // The ordered JSON type keeps keys in the order they were inserted, which is what lets the won
    // test compare the key list as a sequence.
    nlohmann::ordered_json data;
  };
  void Initialize() override {}
  void SendEvent(const std::string& name, const AnalyticsData& data) override {
    sent.push_back({name, AnalyticsDataJson(data)});
  }
  void SetProperty(const std::string&, const AnalyticsValue&) override {}
  void SendPurchaseEvent(const PurchaseEventData&) override {}
  void SetTrackingState(bool) override {}
  bool HasConsent() const override { return true; }
  PlatformType Type() const override { return PlatformType::Standard; }

  // The level events only, in order ("level_start level_1", ...).
  std::vector<std::string> LevelEvents() const {
    std::vector<std::string> out;
    // An event without a "level" parameter comes out as, say, "level_won ?", so it shows up in the
    // comparison as a mismatch rather than dropping out of the list.
    for (const Sent& s : sent)
      if (s.name.starts_with("level_")) out.push_back(s.name + " " + s.data.value("level", "?"));
    return out;
  }
  // Searches from the newest event back, so after two starts it gives the second. The reference
  // points into `sent` and holds only until the next event is pushed: the won test reads its
  // figures before opening level 2, the other test takes copies.
  const Sent& Last(const std::string& name) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->name == name) return *it;
    ADD_FAILURE() << "no " << name;
    // ADD_FAILURE does not leave the function, so something must still be returned; a static
    // outlives the call.
    static const Sent none;
    return none;
  }

  std::vector<Sent> sent;
};

// Creates nothing of its own: it hands the Core the service built by the fixture, so the test and
// the Core hold the same AnalyticsService.
class Fixed : public ServiceCreator {
 public:
  explicit Fixed(std::shared_ptr<IVelmoraService> service) : service_(std::move(service)) {}
  std::shared_ptr<IVelmoraService> CreateService() override { return service_; }

 private:
  std::shared_ptr<IVelmoraService> service_;
};

class LevelEventsTest : public ::testing::Test {
 protected:
  LevelEventsTest() {
    // The flag is static and outlives a test, so it is cleared here and again in the destructor;
    // while it is set, a level opens under the menu.
    GameLoader::menuDue = false;
    analytics = std::make_shared<AnalyticsService>(&analyticsSettings,
                                                   std::vector<std::shared_ptr<IAnalyticsPlatform>>{recorder});
    analyticsCreator = std::make_unique<Fixed>(analytics);
    consentCreator.settings = &consentSettings;
    core = std::make_unique<Core>();
    core->saveSettings.secure.encrypted = false;
    core->SetPreferenceStore(&store);
    core->serviceCreators = {analyticsCreator.get(), &consentCreator, &settingsAsset, &progressAsset};
    core->Initialize();
    // The consent service is looked up through the Core, so this has to follow Initialize;
    // tracking starts after consent is given.
    Core::GetService<UserConsentService>()->SetConsentStatus(ConsentTypes::GDPR, true);
    analytics->StartTracking();
  }
  ~LevelEventsTest() override {
    // A test may shut the runtime down itself, so the Core can already be down here.
    if (core->IsInitialized()) core->Shutdown();
    GameLoader::menuDue = false;
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }
  void Open(int buildIndex) {
    ASSERT_TRUE(world.LoadScene(buildIndex));
    world.Step();
  }
  Gameloop& loop() { return *engine::FindObjectOfType<Gameloop>(); }
  void CutEveryTarget() {
    // Works on a copy of the handles, since a cut can change the loop's own list while it is being
    // walked.
    const std::vector<engine::Handle<Sliceable>> targets = loop().targets();
    for (const auto& t : targets)
      t->Slice(t->transform().position(), {0, 1, 0}, SliceImpactData{1, 0, 1, 0});
  }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  AnalyticsSettings analyticsSettings;
  UserConsentSettings consentSettings;
  UserConsentServiceCreator consentCreator;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
  std::shared_ptr<AnalyticsService> analytics;
  std::unique_ptr<Fixed> analyticsCreator;
  // Declared last and therefore destroyed first, while the store, the settings and the creators it
  // was given as raw pointers still exist.
  std::unique_ptr<Core> core;
};

TEST_F(LevelEventsTest, AWonAttemptSendsItsStartAndItsFiguresAndNoQuitWhenTheNextLevelComes) {
  Open(1);
  world.StepSeconds(3);
  engine::FindObjectOfType<PlayerHealth>()->Hurt(1);
  world.StepSeconds(3);
  engine::FindObjectOfType<PlayerHealth>()->Hurt(1);
  CutEveryTarget();
  ASSERT_TRUE(loop().won());
  const EventRecorder::Sent& won = recorder->Last(kLevelWonEvent);
  EXPECT_EQ(won.data["level"], "level_1");
  // Two waits of 3 s make 6.0; the tolerance leaves room for the frame run by Open.
  EXPECT_NEAR(won.data["seconds"].get<double>(), 6.0, 0.1);
  // CutEveryTarget slices the targets directly, without the thrower, so no throw is counted.
  EXPECT_EQ(won.data["throws"], 0);
  EXPECT_EQ(won.data["heartsLost"], 2);
  std::vector<std::string> keys;
  for (const auto& [key, value] : won.data.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"level", "seconds", "throws", "heartsLost"}));

  Open(2);  // the next level: the won attempt is over already
  EXPECT_EQ(recorder->LevelEvents(),
            (std::vector<std::string>{"level_start level_1", "level_won level_1",
                                      "level_start level_2"}));
}

TEST_F(LevelEventsTest, EveryAttemptEndsOnceLostOrQuit) {
  Open(1);
  world.StepSeconds(2);
  engine::FindObjectOfType<PlayerHealth>()->Kill();
  ASSERT_TRUE(loop().lost());
  CutEveryTarget();  // a blade still in flight changes nothing after the loss
  const EventRecorder::Sent lost = recorder->Last(kLevelLostEvent);
  // Kill takes all five hearts of a fresh level at once.
  EXPECT_EQ(lost.data["heartsLost"], 5);
  EXPECT_NEAR(lost.data["seconds"].get<double>(), 2.0, 0.1);

  RestartLevel();  // TRY AGAIN
  // The restart gets two frames to replace the scene before the new attempt is timed.
  world.Step();
  world.Step();
  world.StepSeconds(1);
  RestartLevel();  // left mid-attempt (the pause menu's restart)
  world.Step();
  world.Step();
  const EventRecorder::Sent quit = recorder->Last(kLevelQuitEvent);
  EXPECT_EQ(quit.data["level"], "level_1");
  EXPECT_EQ(quit.data["heartsLost"], 0) << "a fresh attempt, fresh hearts";
  EXPECT_GT(quit.data["seconds"].get<double>(), 0.9);

  world.StepSeconds(1);
  // The recorder belongs to the fixture, not to the runtime, so it still receives and keeps the
  // quit sent during this shutdown.
  world.runtime().Shutdown();  // the run ends during the third attempt
  EXPECT_EQ(recorder->LevelEvents(),
            (std::vector<std::string>{"level_start level_1", "level_lost level_1",
                                      "level_start level_1", "level_quit level_1",
                                      "level_start level_1", "level_quit level_1"}));
}

}  // namespace
}  // namespace velmora::game
