/*
 * Exercises the Core's life cycle by calling it directly: start, update, pause, quit, restart and
 * starts that fail. Services and listeners write their calls to a shared journal and an in-memory
 * store counts writes, which turns the order of steps and the moments of saving into plain
 * comparisons. A start goes from NotInitialized through Initializing to Initialized; a quit ends
 * in ShutDown, from which the same Core can start again. The running Core is found through a
 * static instance, so a test that starts a second Core also shuts it down.
 */
#include "core/core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/service_locator.h"
#include "engine/application.h"
#include "engine/log.h"
#include "platform/datetime/time_zone.h"
#include "platform/errors/errors.h"
#include "tests/core/core_test_support.h"
#include "tests/core/dev_log_capture.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::JournalListener;
using testing::JournalService;
using testing::UpdatableRestartableService;

class CoreTest : public testing::CoreWorld {};

TEST_F(CoreTest, InitializeRunsEveryStepInOrderAndEndsInitialized) {
  JournalService a(journal, "a");
  UpdatableRestartableService b(journal, "b");
  JournalService injected(journal, "injected");
  JournalListener listener(journal, "listener");
  core->serviceCreators = {&a, &b};
  core->onInitialize = {&listener};

  // Raised after the creators have run and before the first Initialize, so a service added here is
  // still initialised in the same pass.
  core->InjectServices.Add([&] {
    journal.push_back("InjectServices");
    core->AddService(injected);
  });
  // Services reach each other through the locator while they initialise.
  a.onInitialize = [&] {
    // This runs inside a's Initialize, before b's. The lookup succeeds because all services are
    // created and registered before the first one is initialised.
    EXPECT_EQ(Core::GetService<UpdatableRestartableService>(), &b);
    EXPECT_EQ(core->State(), InitializationState::Initializing);
  };
  listener.onInitialize = [&](Core& c) {
    EXPECT_EQ(&c, core.get());
    EXPECT_FALSE(c.IsInitialized());
    EXPECT_FALSE(c.save().EnableSaveGame) << "the save game loads after the listeners";
  };
  WhenInitialized([&] {
    journal.push_back("OnInitialized");
    // The state changes only after the waiting callbacks have run, so inside one of them
    // IsInitialized is still false.
    EXPECT_EQ(core->State(), InitializationState::Initializing);
  });

  EXPECT_EQ(core->State(), InitializationState::NotInitialized);
  core->Initialize();

  // Creation and initialisation are two separate passes over the services. The injected service
  // was handed over ready made, so it has no Create entry, and it is initialised after those that
  // came from the creators.
  EXPECT_THAT(journal,
              ElementsAre("a.Create", "b.Create", "InjectServices", "a.Initialize", "b.Initialize",
                          "injected.Initialize", "listener.OnInitialize", "OnInitialized"));
  EXPECT_EQ(core->State(), InitializationState::Initialized);
  EXPECT_TRUE(core->IsInitialized());
  EXPECT_EQ(Core::Instance(), core.get());
  EXPECT_TRUE(core->save().EnableSaveGame);
  EXPECT_TRUE(core->save().Secure().IsInitialized());
  EXPECT_EQ(Core::WaitingOnInitializedCount(), 0u)
      << "waiting callbacks run once, then are dropped";
}

TEST_F(CoreTest, OnInitializedCallbacksRunOnceAtTheRightTime) {
  int early = 0, late = 0, nested = 0;
  WhenInitialized([&] {
    ++early;
    // Subscribing while the waiting callbacks run: neither called nor kept.
    WhenInitialized([&] { ++nested; });
  });
  core->Initialize();
  EXPECT_EQ(early, 1);
  // The state is still Initializing during the callback, so the inner one is not run at once, and
  // the waiting list is dropped after the pass.
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(Core::WaitingOnInitializedCount(), 0u);

  // Once Initialized, a new callback runs at once and is not kept.
  WhenInitialized([&] { ++late; });
  EXPECT_EQ(late, 1);
  EXPECT_EQ(Core::WaitingOnInitializedCount(), 0u);

  // A later initialisation calls none of them again.
  core->Shutdown();
  // The shutdown before this is required: a Core that is still Initialized refuses to start.
  core->Initialize();
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(nested, 0);

  // Removing a waiting callback before the start keeps it from running.
  core->Shutdown();
  // The Core has to be shut down at this point. While it is Initialized a subscription runs at
  // once, which would leave nothing to remove.
  int removed = 0;
  const platform::HandlerId id = Core::AddOnInitialized([&] { ++removed; });
  EXPECT_TRUE(Core::RemoveOnInitialized(id));
  core->Initialize();
  EXPECT_EQ(removed, 0);
}

TEST_F(CoreTest, InitializeTwiceIsRefusedWithTheRightLine) {
  UpdatableRestartableService a(journal, "a");
  core->serviceCreators = {&a};
  core->Initialize();
  // Remembered to show that the refused start leaves the running services alone instead of
  // building a new locator.
  ServiceLocator* locator = core->services();

  testing::DevLogCapture log;
  core->Initialize();
  EXPECT_THAT(log.Messages(), ElementsAre("Core already exists!"));
  EXPECT_EQ(core->services(), locator);
  EXPECT_EQ(core->State(), InitializationState::Initialized);

  // Another Core that is past its start but no longer the running one.
  std::unique_ptr<Core> other = MakeCore();
  other->Initialize();  // takes Instance over
  // Drops the line of the first refusal, so that the next check sees the second one alone.
  log.lines.clear();
  core->Initialize();
  // The line depends on which Core is Instance. Here that is `other`, so `core` is refused because
  // of its own state and not because it is the running one.
  EXPECT_THAT(log.Messages(), ElementsAre("Core has already been initialized!"));
  EXPECT_EQ(Core::Instance(), other.get());
  other->Shutdown();
}

class FailingService : public JournalService {
 public:
  using JournalService::JournalService;
  void Initialize() override {
    // Written before the throw, so that the journal shows the attempt.
    journal_->push_back(name_ + ".Initialize");
    throw std::runtime_error("no disk");
  }
};

TEST_F(CoreTest, AFailingServiceEndsTheStartAndLeavesTheCoreInitializing) {
  JournalService first(journal, "first");
  FailingService failing(journal, "failing");
  UpdatableRestartableService last(journal, "last");
  JournalListener listener(journal, "listener");
  core->serviceCreators = {&first, &failing, &last};
  core->onInitialize = {&listener};
  int callbacks = 0;
  WhenInitialized([&] { ++callbacks; });
  core->editorStackTraceVerbosity.error = 0;
  // Read before the start and compared after it: a start that fails in a service must leave the
  // engine's stack trace modes as they were.
  const auto errorMode = engine::Debug::GetStackTraceLogType(engine::LogType::Error);

  // The service threw "no disk", but the caller receives a ServiceInitializeError that names the
  // service's type.
  EXPECT_THAT([&] { core->Initialize(); },
              ::testing::ThrowsMessage<ServiceInitializeError>(
                  "Core Service failed to initialize: FailingService"));

  // All three services were created, yet initialisation stops at the one that throws: `last` and
  // the listener are not reached.
  EXPECT_THAT(journal, ElementsAre("first.Create", "failing.Create", "last.Create",
                                   "first.Initialize", "failing.Initialize"));
  EXPECT_EQ(core->State(), InitializationState::Initializing);
  EXPECT_EQ(Core::Instance(), core.get());
  EXPECT_EQ(callbacks, 0);
  // The callback is still waiting, because the list is dropped only by a start that gets as far as
  // running it.
  EXPECT_EQ(Core::WaitingOnInitializedCount(), 1u);
  EXPECT_FALSE(core->save().EnableSaveGame);
  EXPECT_FALSE(core->save().Secure().IsInitialized());
  EXPECT_EQ(engine::Debug::GetStackTraceLogType(engine::LogType::Error), errorMode);

  // The half-started Core neither updates nor starts again.
  journal.clear();
  // `last` is updatable, so the empty journal shows that OnUpdate does nothing while the Core is
  // Initializing. The one log line comes from the refused Initialize.
  testing::DevLogCapture log;
  core->OnUpdate();
  core->Initialize();
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_THAT(log.Messages(), ElementsAre("Core already exists!"));

  // Quitting still shuts it down.
  core->OnQuit();
  EXPECT_EQ(core->State(), InitializationState::ShutDown);
  EXPECT_EQ(Core::Instance(), nullptr);
}

TEST_F(CoreTest, GetServiceNamesWhatIsMissing) {
  testing::DevLogCapture log;
  EXPECT_EQ(Core::GetService<JournalService>(), nullptr);

  // Running but without a locator: a creator that is missing ends the start before it.
  core->serviceCreators = {nullptr};
  // The null creator throws after the Core has become Instance but before it has a locator, which
  // is the state the next lookup needs.
  EXPECT_THROW(core->Initialize(), platform::ArgumentNoneError);
  EXPECT_EQ(Core::GetService<JournalService>(), nullptr);
  // Without this the half-started Core would still be Instance and would refuse the Initialize
  // below.
  core->Shutdown();

  core->serviceCreators = {};
  core->Initialize();
  EXPECT_EQ(Core::GetService<JournalService>(), nullptr);
  // Each of the three lookups returned null for a different reason, in this order: no instance, an
  // instance without a locator, and a locator without that service.
  EXPECT_THAT(log.Messages(),
              ElementsAre("Core instance could not be found!", "Core has not been initialized!",
                          "Service of type JournalService could not be found!"));
}

TEST_F(CoreTest, UpdateForwardsToUpdatableServicesInOrder) {
  UpdatableRestartableService a(journal, "a");
  // Not updatable, and placed between two that are, to show that it is skipped without disturbing
  // their order.
  JournalService plain(journal, "plain");
  UpdatableRestartableService b(journal, "b");
  core->serviceCreators = {&a, &plain, &b};
  core->Initialize();
  journal.clear();
  core->OnUpdate();
  core->OnUpdate();
  EXPECT_THAT(journal, ElementsAre("a.Update", "b.Update", "a.Update", "b.Update"));
}

TEST_F(CoreTest, PauseSavesAndResumeDoesNot) {
  core->Initialize();
  // Sampled after Initialize, so that writes made by the start itself are not counted as a save on
  // pause.
  const int afterStart = store.stringWrites;
  core->OnPause(false);
  EXPECT_EQ(store.stringWrites, afterStart);
  core->OnPause(true);
  EXPECT_GT(store.stringWrites, afterStart);
}

TEST_F(CoreTest, QuitSavesDisablesInOrderAndClearsTheInstance) {
  UpdatableRestartableService a(journal, "a");
  JournalService b(journal, "b");
  JournalService injected(journal, "injected");
  core->serviceCreators = {&a, &b};
  core->InjectServices.Add([&] { core->AddService(injected); });
  core->Initialize();
  journal.clear();
  const int afterStart = store.stringWrites;

  core->OnQuit();
  EXPECT_GT(store.stringWrites, afterStart);
  // Services are disabled in the order they were initialised, not in reverse, and the injected one
  // comes last here too.
  EXPECT_THAT(journal, ElementsAre("a.Disable", "b.Disable", "injected.Disable"));
  EXPECT_EQ(core->State(), InitializationState::ShutDown);
  EXPECT_EQ(Core::Instance(), nullptr);
  EXPECT_FALSE(core->save().Secure().IsInitialized());

  testing::DevLogCapture log;
  // A quit clears Instance, so the lookup already fails at its first step, as it does before any
  // start.
  EXPECT_EQ(Core::GetService<JournalService>(), nullptr);
  EXPECT_THAT(log.Messages(), ElementsAre("Core instance could not be found!"));
}

// A service that changes the save game while it is being disabled.
class LastWordService : public JournalService {
 public:
  using JournalService::JournalService;
  void Disable() override {
    JournalService::Disable();
    // This relies on the quit's order: Instance is still set and the secure storage still open
    // while services are disabled. If either were released earlier, the value could not be
    // written.
    Core::Instance()->save().Secure().SetInt("lastWord", 42);
  }
};

TEST_F(CoreTest, TheStorageSavesChangesMadeWhileServicesAreDisabled) {
  LastWordService service(journal, "s");
  core->serviceCreators = {&service};
  core->Initialize();
  core->OnQuit();

  // A later start on the same store finds what the service wrote while being disabled.
  std::unique_ptr<Core> next = MakeCore();
  next->Initialize();
  // The default is 0, so 42 can only have come from the store.
  EXPECT_EQ(next->save().Secure().GetInt("lastWord", 0), 42);
  next->Shutdown();
}

// A save-data owner whose block cannot be produced.
class BrokenHandler : public ISaveDataHandler {
 public:
  std::string SaveDataKey() const override { return "Broken"; }
  int32_t SaveDataVersion() const override { return 1; }
  // Stays true whatever the setter is told, so that a save asks for the block and runs into the
  // throw below.
  bool IsDirtySaveData() const override { return true; }
  void SetIsDirtySaveData(bool) override {}
  void CreateNewSaveData() override {}
  std::optional<std::string> GetSaveData() override { throw std::runtime_error("cannot write"); }
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>&) override {}
  void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>&) override {}
};

TEST_F(CoreTest, AFailingSaveOnQuitIsLoggedAndShutdownStillRuns) {
  JournalService a(journal, "a");
  core->serviceCreators = {&a};
  core->Initialize();
  BrokenHandler broken;
  // Registered after the start, so that the save on quit is the one that meets the broken handler.
  core->save().RegisterSaveGameHandler(&broken);
  journal.clear();

  engine::LogCapture platformLog;
  core->OnQuit();
  EXPECT_TRUE(platformLog.Contains(engine::LogType::Exception, "cannot write"));
  // The exception from the save is logged and goes no further, so the services are still disabled
  // and the state still reaches ShutDown.
  EXPECT_THAT(journal, ElementsAre("a.Disable"));
  EXPECT_EQ(core->State(), InitializationState::ShutDown);
  EXPECT_EQ(Core::Instance(), nullptr);
}

TEST_F(CoreTest, AQuitWhoseFinalSaveFailsSaysSo) {
  // Each row says what to break before the quit and whether the final save must then count as
  // failed. The first row breaks nothing and guards against a failure that is always reported.
  const struct {
    const char* name;
    bool failWrites;
    bool breakHandler;
    bool failed;
  } cases[] = {
      {"a save that goes through", false, false, false},
      {"a store that refuses every write", true, false, true},
      {"a handler that cannot give its block", false, true, true},
  };
  for (const auto& c : cases) {
    // Every case gets an empty store and a new Core, so that nothing from the case before can
    // decide its result.
    store = testing::MemoryPreferenceStore();
    core = MakeCore();
    core->Initialize();
    BrokenHandler broken;
    if (c.breakHandler) core->save().RegisterSaveGameHandler(&broken);
    core->save().Secure().SetInt("progress", 1);
    // Set after the start and after the change to "progress", so that the refusal applies to the
    // quit. In the second row this gives FinalSaveFailed true and exactly one error line.
    store.failSetString = c.failWrites;
    testing::LogCapture log;
    core->OnQuit();
    EXPECT_EQ(core->FinalSaveFailed(), c.failed) << c.name;
    EXPECT_EQ(log.Errors("The final save failed"), c.failed ? 1 : 0) << c.name;
    EXPECT_EQ(core->State(), InitializationState::ShutDown) << c.name;
    // Lets writes through again, so that the new start is judged by itself and not by the old
    // refusal.
    store.failSetString = false;
    core->Initialize();
    EXPECT_FALSE(core->FinalSaveFailed()) << "a new start forgets it: " << c.name;
    // A handler registered from outside the services stays registered across a quit. It has to be
    // taken out before Shutdown, which could otherwise ask it for its block, and before `broken`
    // goes out of scope at the end of this pass.
    core->save().UnregisterSaveGameHandler(&broken);
    core->Shutdown();
  }
}

TEST_F(CoreTest, AHandlerRegisteredOutsideTheServicesOutlivesAQuit) {
  testing::FakeHandler own("Own");
  JournalService service(journal, "s");
  // Registering while the services initialise ties the handler to them: a quit drops it, and the
  // next start puts it back because this callback runs again. `early` and `outside` are registered
  // before and after that phase, and so they stay.
  service.onInitialize = [&] { core->save().RegisterSaveGameHandler(&own); };
  core->serviceCreators = {&service};
  testing::FakeHandler early("Early");
  core->save().RegisterSaveGameHandler(&early);  // before any start
  core->Initialize();
  testing::FakeHandler outside("Outside");
  core->save().RegisterSaveGameHandler(&outside);
  core->OnQuit();
  auto keys = [&] {
    std::vector<std::string> registered;
    for (const auto& [key, handler] : core->save().DataHandlers()) registered.push_back(key);
    return registered;
  };
  EXPECT_THAT(keys(), ElementsAre("Early", "Outside")) << "only the service's handler goes";

  core->Initialize();
  EXPECT_THAT(keys(), ElementsAre("Early", "Outside", "Own"));
  // Changed after the second start, so this also shows that a handler kept across a quit still
  // takes part in saving.
  outside.Change("later");
  ASSERT_TRUE(core->save().SaveGame());
  core->OnQuit();
  EXPECT_THAT(keys(), ElementsAre("Early", "Outside"));

  std::unique_ptr<Core> next = MakeCore();
  next->Initialize();
  // The block is read straight from the storage under the handler's key, so `next` needs no
  // handler of its own for it.
  const auto stored = next->save().Secure().GetObject<SaveDataWrapper>("Outside", std::nullopt);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->data, "later");
  next->Shutdown();
}

TEST_F(CoreTest, RestartRestartsServicesAndReloadsTheSave) {
  UpdatableRestartableService a(journal, "a");
  JournalService plain(journal, "plain");
  core->serviceCreators = {&a, &plain};
  core->Initialize();
  journal.clear();

  // Both variables begin with the opposite of what is expected, so the test also fails if the
  // probe's Restart is not called.
  InitializationState seen = InitializationState::NotInitialized;
  bool savingDuringRestart = true;
  class Probe : public UpdatableRestartableService {
   public:
    using UpdatableRestartableService::UpdatableRestartableService;
    std::function<void()> onRestart;
    // Replaces the base method without writing to the journal, which is why the probe has no entry
    // in the expected list.
    void Restart() override { onRestart(); }
  } probe(journal, "probe");
  probe.onRestart = [&] {
    seen = core->State();
    savingDuringRestart = core->save().EnableSaveGame;
  };
  // Added to a Core that is already running. It is not initialised then, or the journal would show
  // it, but it does take part in the restart.
  core->AddService(probe);

  Core::Restart();
  // `plain` is not restartable and is passed over. No Create, Initialize or Disable appears
  // either: a restart keeps the same services and does not go through a quit and a new start.
  EXPECT_THAT(journal, ElementsAre("a.Restart"));
  EXPECT_EQ(seen, InitializationState::Restarting);
  EXPECT_FALSE(savingDuringRestart);
  EXPECT_TRUE(core->save().EnableSaveGame);
  EXPECT_EQ(core->State(), InitializationState::Initialized);
}

TEST_F(CoreTest, AShutDownCoreStartsAgainWithItsCreatorsAskedAgain) {
  UpdatableRestartableService a(journal, "a");
  core->serviceCreators = {&a};
  core->Initialize();
  core->OnQuit();
  journal.clear();

  core->Initialize();
  // The creators run again and the services are initialised again; the locator of the earlier run
  // is not reused.
  EXPECT_THAT(journal, ElementsAre("a.Create", "a.Initialize"));
  EXPECT_EQ(Core::GetService<UpdatableRestartableService>(), &a);
  EXPECT_TRUE(core->IsInitialized());
}

TEST_F(CoreTest, ClockTimesAgree) {
  core->Initialize();
  ASSERT_NE(core->unbiasedTime(), nullptr);
  world.Step(2);  // the clock applies the network answer and sets its time
  EXPECT_TRUE(core->TimeConfidenceHigh());
  // CurrentTime is the UTC reading; CurrentTimeLocal is the one that depends on the zone.
  EXPECT_EQ(core->CurrentTime(), core->CurrentTimeUtc());
  EXPECT_EQ(core->CurrentTimeUtc().Kind(), platform::DateTimeKind::Utc);
  EXPECT_EQ(core->CurrentTimeUtc().Ticks(), testing::kNetworkTime.Ticks());
  EXPECT_EQ(core->CurrentTimeLocal().ToUniversalTime(), core->CurrentTimeUtc());
}

// In a zone with daylight saving, the network time falls into the hour that is repeated when the
// clocks go back (01:30 EDT, the first of the two 01:30s): read back from local time it would be
// one hour late. Before any answer the UTC time is the start of the running time in every zone.
TEST_F(CoreTest, UtcTimeIsTheClocksOwnUtcInAZoneWithDaylightSaving) {
  const platform::ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
  // The clocks go back on the first Sunday of November, here the 3rd, at 06:00 UTC. 05:30 UTC is
  // before that, so it reads 05:30 - 4:00 = 01:30; an hour later 06:30 - 5:00 reads 01:30 again.
  const platform::DateTime repeatedHour(2024, 11, 3, 5, 30, 0, platform::DateTimeKind::Utc);
  // Empty until the clock asks for the network time. Holding the promise here lets the test look
  // at the time before an answer exists and then choose when it arrives.
  std::optional<std::promise<std::optional<std::int64_t>>> answer;
  UnbiasedTimeSettings settings;
  settings.requestNetworkTime = [&answer](std::optional<std::string>, std::uint16_t, float) {
    answer.emplace();
    return answer->get_future();
  };
  // Has to come before Initialize, so that the Core's clock is set up with this request function.
  UnbiasedTime::SetDefaultSettings(std::move(settings));

  core->Initialize();
  world.Step(1);
  EXPECT_EQ(core->CurrentTimeUtc().Ticks(), 0);
  EXPECT_EQ(core->CurrentTimeUtc().Kind(), platform::DateTimeKind::Utc);

  // Stops the test if no request was made, since the next line would otherwise use an empty
  // optional.
  ASSERT_TRUE(answer.has_value());
  answer->set_value(repeatedHour.Ticks());
  // Setting the promise does not change the time by itself; the clock picks the answer up during a
  // step.
  world.Step(1);
  EXPECT_EQ(core->CurrentTimeUtc().Ticks(), repeatedHour.Ticks());
  EXPECT_EQ(core->CurrentTime(), core->CurrentTimeUtc());
  // The local time carries the offset in force at that instant: the first 01:30 is daylight time.
  EXPECT_EQ(core->CurrentTimeLocal().ToString("o", platform::Culture::Invariant()),
            "2024-11-03T01:30:00.0000000-04:00");
  // Going back must use the same offset: 01:30 + 4:00 = 05:30. With the winter offset it would
  // give 06:30.
  EXPECT_EQ(core->CurrentTimeLocal().ToUniversalTime(), core->CurrentTimeUtc());
}

// One wrong character in a key text must not make every save a plain one: the start fails and
// says where to look.
TEST_F(CoreTest, KeyTextsThatGiveNoCipherStopTheStartNamingTheAssetAndFields) {
  core->saveSettings.secure = testing::TestStorageSettings();
  core->saveSettings.secure.key2 = "another mask";  // key1 still decodes, to no key and IV
  try {
    core->Initialize();
    // Reached only if Initialize returned. It marks the test as failed without leaving it, so the
    // checks below still run and show what state the Core was left in.
    ADD_FAILURE() << "the Core started with key texts that give no cipher";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("the Core asset made in code (fields "
                                                   "save.secure.key1, save.secure.key2)"));
  }
  EXPECT_FALSE(core->IsInitialized());
  EXPECT_TRUE(store.strings.empty()) << "nothing was saved";
}

TEST_F(CoreTest, StackTraceModesFollowThePlatform) {
  // The three sets differ from each other, so that applying the wrong one to a platform fails at
  // least one check.
  core->editorStackTraceVerbosity = {
      .log = 0, .warning = 0, .error = 2, .assert = 0, .exception = 2};
  core->androidStackTraceVerbosity = {
      .log = 2, .warning = 2, .error = 0, .assert = 2, .exception = 0};
  core->iosStackTraceVerbosity = {.log = 1, .warning = 0, .error = 1, .assert = 0, .exception = 1};
  const engine::RuntimePlatform original = engine::Application::platform();
  // The order must match the columns of `modes` below, because both are read with the same index.
  const engine::LogType severities[] = {engine::LogType::Log, engine::LogType::Warning,
                                        engine::LogType::Error, engine::LogType::Assert,
                                        engine::LogType::Exception};
  // The first two rows expect the same modes: a desktop player uses the editor set, just as the
  // editor does. Android and iPhone have their own.
  struct Case {
    engine::RuntimePlatform platform;
    int modes[5];
  } const cases[] = {
      {engine::RuntimePlatform::LinuxPlayer, {0, 0, 2, 0, 2}},
      {engine::RuntimePlatform::WindowsEditor, {0, 0, 2, 0, 2}},
      {engine::RuntimePlatform::Android, {2, 2, 0, 2, 0}},
      {engine::RuntimePlatform::IPhonePlayer, {1, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::RuntimePlatformName(c.platform)));
    engine::Application::SetPlatform(c.platform);
    // Called directly, without a start, so that the same Core can be checked on one platform after
    // another.
    core->ApplyStackTraceVerbosity();
    for (int i = 0; i < 5; ++i) {
      // For Android, index 2 is Error and expects 0, which is the `error` value of
      // androidStackTraceVerbosity.
      EXPECT_EQ(static_cast<int>(engine::Debug::GetStackTraceLogType(severities[i])), c.modes[i]);
    }
  }
  // The platform and the trace modes belong to the engine, not to this Core. They are set back
  // here, so that tests run later in the same process do not inherit them.
  engine::Application::SetPlatform(original);
  for (engine::LogType type : severities) {
    engine::Debug::SetStackTraceLogType(type, engine::StackTraceLogType::ScriptOnly);
  }
}

}  // namespace
}  // namespace velmora
