// The shipped configuration end to end: the Core asset with the framework's three creators (and
// the game's own services after them), booted by a
// CoreBehaviour in a scene of this test, with the play-time tracker; two program runs over the
// same stored data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "analytics/analytics_service.h"
#include "analytics/analytics_service_creator.h"
#include "analytics/analytics_time_tracker.h"
#include "analytics/development_delivery.h"
#include "analytics/facebook_service.h"
#include "analytics/http_analytics_platform.h"
#include "analytics/json_lines_analytics_platform.h"
#include "analytics/register_types.h"
#include "analytics/user_consent_service.h"
#include "analytics/user_consent_service_creator.h"
#include "app/types/register_all_types.h"
#include "core/core.h"
#include "core/core_behaviour.h"
#include "core/core_save_upgrade_listener.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "tests/analytics/analytics_test_support.h"
#include "tools/collection/collector_server.h"
#include "tools/collection/event_store.h"

#include <thread>

namespace velmora {
namespace {

using ::testing::ElementsAre;

// The tests load the real content folder of the source tree and not a copy, so a change to a
// shipped asset shows up here.
engine::testing::TestWorldOptions ShippedContent() {
  engine::testing::TestWorldOptions options;
  options.contentRoot = VELMORA_SOURCE_DIR "/content";
  // The shipped Core asset also lists the game's services: every type is needed to load it.
  options.registerTypes = {&app::RegisterAllTypes};
  return options;
}

TEST(ShippedConfiguration, TheCoreAssetListsAnalyticsConsentAndFacebookThenTheGameServices) {
  // Declared before the world, the clock is destroyed after it and is there for as long as the
  // world runs.
  testing::OfflineClock clock;
  engine::testing::TestWorld world(ShippedContent());
  Core* core = world.runtime().content().Asset<Core>("assets/core/core.json");
  // If the asset does not load, the text from CheckFile says why.
  ASSERT_NE(core, nullptr) << world.runtime().content().CheckFile("assets/core/core.json");
  // The number is asserted because the checks below read the places 0 to 5; the order of the list
  // is itself part of what is tested.
  ASSERT_EQ(core->serviceCreators.size(), 6u);
  auto* analytics = dynamic_cast<AnalyticsServiceCreator*>(core->serviceCreators[0]);
  ASSERT_NE(analytics, nullptr);
  ASSERT_NE(analytics->settings, nullptr);
  EXPECT_TRUE(analytics->settings->logAnalyticsEvents);
  auto* consent = dynamic_cast<UserConsentServiceCreator*>(core->serviceCreators[1]);
  ASSERT_NE(consent, nullptr);
  ASSERT_NE(consent->settings, nullptr);
  // The text must differ from the bare name of the setting, which would mean that nobody has
  // filled it in.
  EXPECT_NE(consent->settings->GdprText, "GdprText") << "the shipped text is written";
  EXPECT_NE(dynamic_cast<FacebookService*>(core->serviceCreators[2]), nullptr);
  // The game's services come after the framework's, so they can use them when they start.
  const char* gameKeys[] = {"GameSettings", "GameProgress", "GameEconomy"};
  // Places 3 to 5 of the list match places 0 to 2 of the keys, so place 3 has to be
  // "GameSettings".
  for (std::size_t i : {3u, 4u, 5u}) {
    auto* gameService = dynamic_cast<BaseVelmoraService<>*>(core->serviceCreators[i]);
    ASSERT_NE(gameService, nullptr);
    EXPECT_EQ(gameService->ServiceKey(), gameKeys[i - 3]);
  }
  ASSERT_EQ(core->onInitialize.size(), 1u);
  // The development creator is not in the Core's list, but it has to load as well, because a
  // development run puts it there.
  EXPECT_NE(dynamic_cast<CoreSaveUpgradeListener*>(core->onInitialize[0]), nullptr);
  EXPECT_NE(world.runtime().content().Asset<engine::ScriptableObject>(
                "assets/analytics/development_analytics_service_creator.json"),
            nullptr);
}

// One program run: a world over the shipped content, the Core booted by a CoreBehaviour over the
// shared store, and the tracker created once the Core is up and consent is given.
class ProgramRun {
 public:
  // `beforeBoot` may change the loaded content before the Core starts (what the command line
  // does).
  explicit ProgramRun(IPreferenceStore& store,
                      const std::function<void(engine::Content&, Core&)>& beforeBoot = {}) {
    // Both runs happen in one process, so the program-wide state is cleared to make this one begin
    // like a new start. What carries over is the store and the files.
    testing::ProgramState::Reset();
    core_ = world_.runtime().content().Asset<Core>("assets/core/core.json");
    EXPECT_NE(core_, nullptr) << world_.runtime().content().CheckFile("assets/core/core.json");
    // This comes before the Core starts, because a creator exchanged later would have no effect on
    // services that already exist.
    if (beforeBoot) beforeBoot(world_.runtime().content(), *core_);
    core_->SetPreferenceStore(&store);
    engine::GameObject& boot = world_.Create("Core");
    // The object is inactive while the component is added, because its core is set after that. On
    // an active object it would start without a Core.
    boot.SetActive(false);
    boot.AddComponent<CoreBehaviour>().core = core_;
    boot.SetActive(true);  // created now: the Core starts
  }
  // Shutting down is where the run saves, so the store passed in has to outlive this object.
  ~ProgramRun() { world_.runtime().Shutdown(); }

  // The service is looked up through the running Core, so this may be called after a successful
  // start and not before.
  void AcceptConsent() {
    UserConsentService* consent = Core::GetService<UserConsentService>();
    consent->SetConsentStatus(ConsentTypes::GDPR, true);
    consent->SetConsentStatus(ConsentTypes::AgeRestricted, true);
  }
  void StartTracker() { world_.Create("Time Tracker").AddComponent<AnalyticsTimeTracker>(); }

  Core& core() { return *core_; }
  engine::testing::TestWorld& world() { return world_; }

 private:
  // The order of these members counts: the clock is made before the world and destroyed after it.
  testing::OfflineClock clock_;
  engine::testing::TestWorld world_{ShippedContent()};
  // The Core belongs to the world's content; this is a borrowed pointer and not to be deleted.
  Core* core_ = nullptr;
};

// The SDK's record holds one JSON object per line and grows over both runs. A missing file gives
// an empty list.
std::vector<nlohmann::json> SdkRecord() {
  std::vector<nlohmann::json> lines;
  std::ifstream in(facebook::FB::EventsFile());
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::vector<int> LoggedMinutes() {
  std::vector<int> minutes;
  for (const nlohmann::json& line : SdkRecord()) {
    // The op is tested first, because reading a missing key from a const JSON object is not
    // allowed; logEvent is asked for on app event lines alone.
    if (line["op"] == "logAppEvent" && line["logEvent"] == "minutesPlayed") {
      minutes.push_back(line["parameters"]["minutes"].get<int>());
    }
  }
  return minutes;
}

TEST(ShippedConfiguration, PlayTimeAndConsentCarryOverToTheNextStart) {
  testing::TempDataDirectory dataDirectory;
  // The store and the data directory stand outside both blocks, so they outlive the first run and
  // carry its state into the second.
  testing::MemoryPreferenceStore store;
  {
    ProgramRun first(store);
    ASSERT_TRUE(first.core().IsInitialized());
    first.AcceptConsent();
    first.StartTracker();
    // 61 seconds pass the first minute by one, so minute 1 is logged once and the next one due is
    // 2.
    first.world().StepSeconds(61);
    EXPECT_THAT(LoggedMinutes(), ElementsAre(1));
    EXPECT_EQ(facebook::FB::AutoLogAppEventsEnabled(), true);
    EXPECT_FALSE(first.world().log().Contains(engine::LogType::Error, ""));
  }  // quitting saves
  {
    ProgramRun second(store);
    ASSERT_TRUE(second.core().IsInitialized());
    // AcceptConsent is not called in this run, so both answers can come from nowhere but the
    // store.
    UserConsentService* consent = Core::GetService<UserConsentService>();
    EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Accepted);
    EXPECT_EQ(consent->AgeRestrictedAccepted(), ConsentStatus::Accepted);
    const StandardProperties& record = Core::GetService<AnalyticsService>()->standardProperties();
    EXPECT_NEAR(record.SecondsPlayed(), 61.0, 0.05);
    EXPECT_EQ(record.NextLoggedMinute(), 2);
    EXPECT_EQ(record.LaunchCount(), 1);

    second.StartTracker();
    // The 61 seconds carried over and these 60 make 121, just past the second minute. Had the play
    // time started again at 0, minute 2 would not be reached.
    second.world().StepSeconds(60);
    // The file still has the line of the first run, so the 1 comes from there and the 2 from this
    // run.
    EXPECT_THAT(LoggedMinutes(), ElementsAre(1, 2)) << "minute 1 is not logged again";
    EXPECT_EQ(facebook::FB::AutoLogAppEventsEnabled(), true)
        << "the stored answer switches automatic logging on once the SDK is up";
    EXPECT_FALSE(second.world().log().Contains(engine::LogType::Error, ""));
  }
}

TEST(ShippedConfiguration, WithoutACollectorAddressNothingIsQueuedEvenWithConsent) {
  testing::TempDataDirectory dataDirectory;
  testing::MemoryPreferenceStore store;
  ProgramRun run(store);
  ASSERT_TRUE(run.core().IsInitialized());
  // Consent is given and then everything that could make a record is done: tracking, an event, a
  // changed property and a minute of play. The missing address is the one thing left to stop it.
  run.AcceptConsent();
  AnalyticsService* analytics = Core::GetService<AnalyticsService>();
  analytics->StartTracking();
  analytics->SendCustomEvent("level_start", {{"level", AnalyticsValue("level_1")}});
  analytics->standardProperties().SetSegment("a");
  run.StartTracker();
  run.world().StepSeconds(61);
  auto* platform = run.world().runtime().content().Asset<HttpAnalyticsPlatform>(
      "assets/analytics/http_analytics_platform.json");
  ASSERT_NE(platform, nullptr);
  EXPECT_TRUE(platform->collectorUrl.empty());
  // Consent was accepted above, so HasConsent is false because of the empty address.
  EXPECT_FALSE(platform->HasConsent());
  EXPECT_EQ(platform->queue(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dataDirectory.path() / platform->queueFileName))
      << "no queue file is even made";
  // An empty address is a proper setting and not a mistake in the asset, so the check of the file
  // has nothing to report.
  EXPECT_TRUE(run.world().runtime().content().CheckFile("assets/analytics/http_analytics_platform.json").empty());
}

// A collector of this test's own, on loopback.
class Collector {
 public:
  explicit Collector(const std::filesystem::path& file)
      : store_(collection::OpenEventStore("sqlite:" + file.string()).value()), server_(*store_) {
    // Port 0 asks the system for a free port, so tests running side by side do not collide.
    port_ = server_.Bind("127.0.0.1", 0).value();
    thread_ = std::thread([this] { server_.Run(); });
    while (!server_.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Run uses the server and the store, so its thread has to end before the members are destroyed.
  ~Collector() {
    server_.Stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events"; }
  std::vector<DeliveryRecord> Stored() { return store_->ReadAll().value(); }

 private:
  // This must stand before server_: members are initialised in the order of their declaration, and
  // the server is built on the store.
  std::unique_ptr<collection::EventStore> store_;
  collection::CollectorServer server_;
  std::thread thread_;
  int port_ = 0;
};

TEST(ShippedConfiguration, ADevelopmentRunDeliversToTheCollectorGivenAndKeepsItsJsonLines) {
  testing::TempDataDirectory dataDirectory;
  testing::TempDir collectorDirectory{"velmora-collector-"};
  testing::MemoryPreferenceStore store;
  // The collector is made before the run, so its address exists when the Core is set up, and it is
  // destroyed after the run, so it still serves while the run shuts down.
  Collector collector(collectorDirectory.path() / "events.sqlite");
  ProgramRun run(store, [&](engine::Content& content, Core& core) {
    auto* development = content.Asset<DevelopmentAnalyticsServiceCreator>(
        "assets/analytics/development_analytics_service_creator.json");
    ASSERT_NE(development, nullptr);
    // Refused addresses change nothing.
    for (const char* bad : {"", "ftp://127.0.0.1/x", "127.0.0.1:8090"}) {
      // An empty text, another scheme and an address without a scheme are turned down. The next
      // line checks that the first creator was left in place.
      EXPECT_FALSE(UseDevelopmentDelivery(core, *development, bad)) << bad;
      EXPECT_NE(dynamic_cast<AnalyticsServiceCreator*>(core.serviceCreators[0]), nullptr) << bad;
    }
    ASSERT_TRUE(UseDevelopmentDelivery(core, *development, collector.Url()));
    // The development creator takes the place of the first one, so analytics still comes before
    // the services that follow it.
    EXPECT_EQ(core.serviceCreators[0], development);
  });
  ASSERT_TRUE(run.core().IsInitialized());
  run.AcceptConsent();
  AnalyticsService* analytics = Core::GetService<AnalyticsService>();
  analytics->StartTracking();
  for (int i = 0; i < 3; ++i)
    analytics->SendCustomEvent("level_start", {{"level", AnalyticsValue("level_" + std::to_string(i))}});
  // The test relies on the content handing out the same object that the running Core delivers
  // through.
  auto* platform = run.world().runtime().content().Asset<HttpAnalyticsPlatform>(
      "assets/analytics/http_analytics_platform.json");
  ASSERT_NE(platform, nullptr);
  ASSERT_NE(platform->queue(), nullptr);
  // No frame has been stepped since the events were sent, so nothing has left the queue: one
  // tracking record and three events make 4.
  EXPECT_EQ(platform->queue()->Count(), 4u) << "the tracking record and three events";
  // This sends and waits for the answers by itself, so no frames are needed before the collector
  // is read.
  platform->FlushAndWait(10);
  EXPECT_EQ(platform->queue()->Count(), 0u);
  std::size_t levelStarts = 0;
  for (const DeliveryRecord& r : collector.Stored()) levelStarts += r.name == "level_start";
  EXPECT_EQ(levelStarts, 3u);

  std::size_t lines = 0;
  std::ifstream sink(dataDirectory.path() / "analytics-events.jsonl");
  // value() gives an empty text for a line without a name, so such lines are passed over and not
  // treated as an error.
  for (std::string line; std::getline(sink, line);)
    lines += nlohmann::json::parse(line).value("name", "") == "level_start";
  EXPECT_EQ(lines, 3u) << "the JSON-lines sink has every event as well";
}

}  // namespace
}  // namespace velmora
