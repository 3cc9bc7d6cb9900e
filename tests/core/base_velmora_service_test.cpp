/*
 * Runs a small counter service through the life of its save record: loading an envelope, changing
 * the record, writing it out, and reading it back under a real Core. The record reports each
 * change made through Add to its service, which sets the dirty flag that decides whether there is
 * a text to store. The first tests drive the service by hand, the next ones let a Core start, save
 * and shut it down, and the last builds both from asset files. Two services with the same key
 * share one stored block, which the Core tests use to check what was saved.
 */
#include "core/base_velmora_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>

#include "core/core.h"
#include "core/core_types.h"
#include "persistence/serialization_utility.h"
#include "platform/errors/errors.h"
#include "tests/core/core_test_support.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {

// A save-data record: one counter, and the handler it reports changes to.
struct CounterSave : IVelmoraSaveData {
  int32_t value = 0;
  // Not owned. Add calls through it without a check, so Initialize must have been called first;
  // the loading test checks that new, decoded and upgraded records all got their service here.
  ISaveDataHandler* owner = nullptr;

  void Initialize(ISaveDataHandler* handler) override { owner = handler; }
  void Add(int32_t amount) {
    value += amount;
    owner->SetIsDirtySaveData(true);
  }
};

template <>
struct XmlForm<CounterSave> {
  static std::string RootName() { return "CounterSave"; }
  static void Write(const CounterSave& v, pugi::xml_node e) {
    e.append_child("value").text().set(v.value);
  }
  static bool Read(pugi::xml_node e, CounterSave& v) {
    pugi::xml_node value = e.child("value");
    // A missing element has to fail the read: as_int on it would give 0, and the broken block
    // would pass for a real record with value 0.
    if (!value) return false;
    v.value = value.text().as_int();
    return true;
  }
};

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct CounterSettings {
  int32_t step = 1;
};

class CounterService : public BaseVelmoraService<CounterSettings, CounterSave> {
 public:
  std::string ServiceKey() const override { return "Counter"; }
  int32_t ServiceSaveVersion() const override { return version; }

  CounterSave* record() const { return state.get(); }
  // The bare flag, shown apart from IsInitialized() because the two differ after a shutdown: the
  // flag is still set while IsInitialized() is false for want of a record.
  bool flag() const { return isInitialized; }

  // The envelopes in the tests are measured against this: version 1 is older and goes to
  // HandleUpgrade, while 2 and 3 are decoded as they are.
  int32_t version = 2;
  bool upgrades = false;  // false: the base HandleUpgrade, which has none

 protected:
  std::unique_ptr<CounterSave> HandleUpgrade(const SaveDataWrapper& loaded) override {
    if (!upgrades) return BaseVelmoraService::HandleUpgrade(loaded);
    auto upgraded = std::make_unique<CounterSave>();
    // The result depends on the old version and not on the stored value, so it shows which path
    // ran: an envelope of version 1 holding 7 becomes 101, where plain decoding would give 7.
    upgraded->value = 100 + loaded.version;
    return upgraded;
  }
};

// Builds the text that a stored envelope carries. The value is set directly and not through Add,
// because this record has no owner to report to.
std::string Encode(int32_t value) {
  CounterSave record;
  record.value = value;
  return SerializationUtility::SerializeToBase64(record, false, nullptr);
}

TEST(BaseVelmoraServiceTest, LoadingAnEnvelopeCreatesDecodesOrUpgrades) {
  struct Case {
    const char* name;
    std::optional<SaveDataWrapper> envelope;
    bool upgrades;
    std::optional<int32_t> value;  // none: no record afterwards
    bool dirty;
  } const cases[] = {
      {"nothing stored", std::nullopt, false, 0, true},
      {"no data text", SaveDataWrapper(std::nullopt, 2), false, 0, true},
      {"white space only", SaveDataWrapper(" \t\r\n", 2), false, 0, true},
      {"current version", SaveDataWrapper(Encode(5), 2), false, 5, false},
      {"newer version", SaveDataWrapper(Encode(6), 3), false, 6, false},
      {"undecodable", SaveDataWrapper("not base64!", 2), false, std::nullopt, false},
      {"decodes to no record", SaveDataWrapper("PGEvPg==", 2), false, std::nullopt, false},
      {"older, no upgrade", SaveDataWrapper(Encode(7), 1), false, std::nullopt, true},
      {"older, upgraded", SaveDataWrapper(Encode(7), 1), true, 101, true},
  };
  // Three outcomes are told apart. Nothing usable stored gives a new record with value 0 that is
  // dirty, so that it gets saved; a block that decodes gives a clean record; a block that cannot
  // be used gives no record and one log line. An old block without an upgrade is the odd one: no
  // record, yet dirty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CounterService service;
    service.upgrades = c.upgrades;
    // Made anew for each case, so the count of one line below belongs to this load alone.
    testing::DevLogCapture log;
    service.LoadSaveDataWrapper(c.envelope);

    EXPECT_EQ(service.IsDirtySaveData(), c.dirty);
    if (c.value) {
      // ASSERT, since the next lines read through the pointer.
      ASSERT_NE(service.record(), nullptr);
      EXPECT_EQ(service.record()->value, *c.value);
      EXPECT_EQ(service.record()->owner, static_cast<ISaveDataHandler*>(&service));
      EXPECT_THAT(log.lines, IsEmpty());
    } else {
      EXPECT_EQ(service.record(), nullptr);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_THAT(log.lines[0].tag, ::testing::EndsWith("][Counter]"));
      EXPECT_EQ(log.lines[0].message, "Unable to deserialize save data!");
    }
  }
}

TEST(BaseVelmoraServiceTest, OnlyADirtyRecordIsWrittenAndItRoundTrips) {
  CounterService service;
  service.LoadSaveDataWrapper(SaveDataWrapper(Encode(5), 2));
  EXPECT_EQ(service.GetSaveData(), std::nullopt) << "a loaded record is clean";

  // Goes through the record's owner, so this call alone makes the service dirty; the value is now
  // 5 + 4 = 9, which the reloaded service must show.
  service.record()->Add(4);
  const std::optional<std::string> text = service.GetSaveData();
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(service.IsDirtySaveData()) << "the save manager never clears the flag";

  CounterService reloaded;
  reloaded.ReloadSaveDataWrapper(SaveDataWrapper(*text, 2));
  ASSERT_NE(reloaded.record(), nullptr);
  EXPECT_EQ(reloaded.record()->value, 9);

  // A reload without a stored block starts a new record.
  reloaded.ReloadSaveDataWrapper(std::nullopt);
  ASSERT_NE(reloaded.record(), nullptr);
  EXPECT_EQ(reloaded.record()->value, 0);
  EXPECT_TRUE(reloaded.IsDirtySaveData());
}

TEST(BaseVelmoraServiceTest, ADirtyServiceWithoutARecordWritesNothing) {
  // An old envelope without an upgrade leaves the service dirty but without a record: the stored
  // block must survive rather than be replaced by nothing.
  CounterService service;
  // Takes the log line about the block that could not be used, which the first test already
  // checks.
  testing::DevLogCapture log;
  service.LoadSaveDataWrapper(SaveDataWrapper(Encode(7), 1));
  ASSERT_TRUE(service.IsDirtySaveData());
  EXPECT_EQ(service.GetSaveData(), std::nullopt);
}

class RecordingSettingsService : public BaseVelmoraService<CounterSettings> {
 public:
  std::string ServiceKey() const override { return "Settings"; }
  int setterCalls = 0;

 protected:
  // Counts the calls and passes the value on, to show that OverrideSettings goes through the
  // virtual setter and does not write the field past a derived class.
  void SetSettings(CounterSettings value) override {
    ++setterCalls;
    BaseVelmoraService::SetSettings(value);
  }
};

TEST(BaseVelmoraServiceTest, PlainAndSettingsLayers) {
  RecordingSettingsService service;
  // The service is its own creator and hands out itself. It lives on the stack here, so the
  // returned pointer must not delete it.
  EXPECT_EQ(service.CreateService().get(), static_cast<IVelmoraService*>(&service));
  EXPECT_FALSE(service.IsInitialized());
  // No Core is needed here, because this service has settings but no save record; the one with a
  // record throws in the same situation, as a later test shows.
  service.Initialize();
  EXPECT_TRUE(service.IsInitialized());
  service.Disable();
  EXPECT_FALSE(service.IsInitialized());

  service.OverrideSettings({.step = 5});
  EXPECT_EQ(service.setterCalls, 1);
  EXPECT_EQ(service.Settings().step, 5);
}

class BaseVelmoraServiceCoreTest : public testing::CoreWorld {};

TEST_F(BaseVelmoraServiceCoreTest, TakesPartInTheSaveGameOfTheRunningCore) {
  CounterService service;
  // The service stands in the list as its own creator, so the test keeps hold of the same object
  // over both starts.
  core->serviceCreators = {&service};
  core->Initialize();
  ASSERT_NE(service.record(), nullptr) << "nothing stored: the load made a new record";
  EXPECT_TRUE(service.IsInitialized());
  EXPECT_TRUE(service.IsDirtySaveData());
  // The record starts at 0, so the saved block holds 3; quitting writes it before the service
  // drops its record.
  service.record()->Add(3);
  core->OnQuit();

  // Disabled: no record, so not initialised, though the flag stays set.
  EXPECT_EQ(service.record(), nullptr);
  EXPECT_TRUE(service.flag());
  EXPECT_FALSE(service.IsInitialized());

  // The next start on the same store loads the clean record back.
  std::unique_ptr<Core> next = MakeCore();
  next->serviceCreators = {&service};
  next->Initialize();
  ASSERT_NE(service.record(), nullptr);
  EXPECT_EQ(service.record()->value, 3);
  EXPECT_FALSE(service.IsDirtySaveData());

  // A service that starts once the save game is loaded gets its record at once.
  CounterService late;
  // This service is in no creator list: Initialize finds the running Core by itself and takes the
  // block from the save game that is already loaded.
  late.Initialize();
  ASSERT_NE(late.record(), nullptr);
  EXPECT_EQ(late.record()->value, 3) << "same key, so the same stored block";
  // Shut down while both services still exist, since the save game holds plain pointers to its
  // handlers.
  next->Shutdown();
}

// A creator that makes a new service for every start; the locator owns what it makes.
class FreshCounterCreator : public ServiceCreator {
 public:
  std::shared_ptr<IVelmoraService> CreateService() override {
    return std::make_shared<CounterService>();
  }
};

TEST_F(BaseVelmoraServiceCoreTest, AStartAfterShutdownHoldsNoHandlerOfTheServicesItNoLongerMakes) {
  FreshCounterCreator creator;
  core->serviceCreators = {&creator};
  core->Initialize();
  // Shows that the counter did register, so that the empty list after the second start means
  // something.
  ASSERT_EQ(core->save().DataHandlers().size(), 1u);
  core->OnQuit();

  // The new start frees the old locator and its counter; handing that counter a block would read
  // freed memory.
  core->serviceCreators = {};
  core->Initialize();
  EXPECT_TRUE(core->IsInitialized());
  EXPECT_THAT(core->save().DataHandlers(), IsEmpty());
  core->OnQuit();

  // Started with the creator again, the new counter registers and gets the stored block.
  core->serviceCreators = {&creator};
  core->Initialize();
  ASSERT_EQ(core->save().DataHandlers().size(), 1u);
  EXPECT_EQ(core->save().DataHandlers()[0].first, "Counter");
  core->OnQuit();
}

TEST(BaseVelmoraServiceStandaloneTest, InitializeWithoutARunningCoreFails) {
  CounterService service;
  // A service with a record needs the save game of a running Core. The throw must come before the
  // flag is set, or a failed service would count as initialized.
  EXPECT_THROW(service.Initialize(), platform::InvalidOperationError);
  EXPECT_FALSE(service.flag());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

void RegisterCounterTypes(platform::TypeRegistry& registry) {
  RegisterCoreTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.tests.counter");
  if (!assembly) return;
  assembly->Type<CounterSettings>("CounterSettings").Field("step", &CounterSettings::step);
  // Registered from the bottom up: the settings layer, the layer with the save record, then the
  // service that names the latter as its base. This chain is what lets the registry answer IsA for
  // the service interface.
  RegisterBaseVelmoraService<CounterSettings>(*assembly, registry,
                                              "BaseVelmoraService<CounterSettings>");
  RegisterBaseVelmoraService<CounterSettings, CounterSave>(
      *assembly, registry, "BaseVelmoraService<CounterSettings,CounterSave>");
  assembly->Type<CounterService>("CounterService")
      .Base<BaseVelmoraService<CounterSettings, CounterSave>>();
}

TEST(BaseVelmoraServiceContentTest, AServiceAssetListedInTheCoreAssetStartsWithItsSettings) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("velmora_service_content_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets");
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
  // text is on disk before the world reads it.
  std::ofstream(root / "build.json") << R"({ "scenes": [] })";
  std::ofstream(root / "assets" / "counter.json")
      << R"({ "type": "CounterService", "fields": { "settings": { "step": 4 } } })";
  std::ofstream(root / "assets" / "core.json") << R"({ "type": "Core", "fields": {
      "serviceCreators": [ { "asset": "assets/counter.json" } ],
      "save": { "secure": { "encrypted": false } } } })";

  testing::OfflineClock clock;
  engine::testing::TestWorldOptions options = testing::CoreWorldOptions(root);
  options.registerTypes = {&RegisterCounterTypes};
  {
    // The inner block ends the world before the directory it was started on is removed.
    engine::testing::TestWorld world(options);
    const platform::TypeInfo* settingsLayer =
        world.registry().Find<BaseVelmoraService<CounterSettings>>();
    ASSERT_NE(settingsLayer, nullptr);
    ASSERT_NE(settingsLayer->GenericDefinition(), nullptr);
    // The number after the mark is the count of type arguments: one, for the layer with settings
    // but no save record.
    EXPECT_EQ(settingsLayer->GenericDefinition()->Name(), "BaseVelmoraService`1");
    EXPECT_TRUE(
        world.registry().Find<CounterService>()->IsA(*world.registry().Find<IVelmoraService>()));

    Core* core = world.runtime().content().Asset<Core>("assets/core.json");
    ASSERT_NE(core, nullptr);
    testing::MemoryPreferenceStore store;
    core->SetPreferenceStore(&store);
    // The store is declared after the world and is destroyed before it, so the Core must get
    // through its Shutdown inside this block.
    core->Initialize();

    auto* service = Core::GetService<CounterService>();
    ASSERT_NE(service, nullptr);
    // The default step is 1, so 4 can only have come from the asset file.
    EXPECT_EQ(service->Settings().step, 4);
    EXPECT_TRUE(service->IsInitialized());
    core->Shutdown();
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace velmora
