/*
 * Drives the save manager through whole sessions: handlers are registered, a load gives each its
 * block, a save collects the changed blocks, and later managers on the same store see the result.
 * The fixture owns the preference store and the clock, so a restart is simulated by making another
 * manager, and time passes by assigning a number. Fake handlers record what they were given and
 * how often they were asked for data. The tests also cover auto-save timing, reload, export and
 * import, refused operations and shutdown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "persistence/save_data_wrapper_xml.h"
#include "persistence/save_game_manager.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

using testing::FakeHandler;
using testing::FakePreferenceStore;
using testing::LogCapture;
using Severity = LogType;

class SaveGameManagerTest : public ::testing::Test {
 protected:
  SaveGameManagerSettings Settings(float interval = 120.0f) {
    SaveGameManagerSettings settings;
    settings.autoSaveInterval = interval;
    settings.secure = testing::TestStorageSettings();
    return settings;
  }
  // The clock lambda reads the fixture's now at each call, so a test moves time for an existing
  // manager by assigning to it. Managers made by one test share the store, which is how saved data
  // passes from one to the next.
  std::unique_ptr<SaveGameManager> MakeManager(float interval = 120.0f) {
    return std::make_unique<SaveGameManager>(Settings(interval), store, [this] { return now; });
  }
  // The envelope stored for `key` by the last save, read by a fresh storage on the same store.
  std::optional<SaveDataWrapper> StoredBlock(const std::string& key) {
    // A separate storage sees only what reached the store, so data that merely sits in the
    // manager's memory does not count as saved.
    SecureStorage reader(testing::TestStorageSettings(), store);
    reader.Initialize();
    return reader.GetObject<SaveDataWrapper>(key, std::nullopt);
  }

  // Fixture members outlive the managers that tests create as locals, which is needed because
  // those managers keep using the store and the clock.
  FakePreferenceStore store;
  float now = 0.0f;
};

TEST_F(SaveGameManagerTest, HandlersGetTheirBlockAtLoadOrAtOnceWhenRegisteredLater) {
  {
    // The first session ends with this block. Only the store carries "answers" over to the second
    // manager.
    auto manager = MakeManager();
    FakeHandler consent("UserConsent");
    manager->RegisterSaveGameHandler(&consent);
    manager->CreateOrLoadSaveData(false);
    ASSERT_EQ(consent.created, 1);
    consent.Change("answers");
    ASSERT_TRUE(manager->SaveGame());
  }
  auto manager = MakeManager();
  FakeHandler early("UserConsent", 1);
  manager->RegisterSaveGameHandler(&early);
  EXPECT_TRUE(early.loads.empty()) << "nothing is handed out before the load";
  manager->CreateOrLoadSaveData(false);
  ASSERT_EQ(early.loads.size(), 1u);
  EXPECT_EQ(early.loads[0], SaveDataWrapper(std::string("answers"), 1));
  EXPECT_TRUE(manager->EnableSaveGame);

  // Registration after the load does not wait for another load: the handler gets its stored block,
  // or creates a new one, during the call.
  FakeHandler late("AnalyticsProperties");
  manager->RegisterSaveGameHandler(&late);
  EXPECT_EQ(late.created, 1) << "registered after the load, no stored block: a new one at once";

  // skipReload leaves a loaded storage and its handlers alone.
  manager->CreateOrLoadSaveData(true);
  EXPECT_EQ(early.loads.size(), 1u);
}

// Three handlers separate the cases: A is dirty with content, B is clean, and C is dirty but
// returns nothing. Only A may end up in the store.
TEST_F(SaveGameManagerTest, SavingWritesDirtyBlocksInEnvelopesAndTheCoreVersion) {
  auto manager = MakeManager();
  FakeHandler dirty("A", 3);
  FakeHandler clean("B", 1);
  FakeHandler empty("C", 1);
  for (FakeHandler* h : {&dirty, &clean, &empty}) manager->RegisterSaveGameHandler(h);
  manager->CreateOrLoadSaveData(false);
  // Set after the load, since the load makes handlers without a stored block create content that
  // is due for saving.
  clean.dirty = false;
  empty.content = std::nullopt;  // dirty, but nothing to write

  LogCapture log;
  ASSERT_TRUE(manager->SaveGame());
  EXPECT_EQ(StoredBlock("A"), SaveDataWrapper(std::string("new:A"), 3));
  EXPECT_FALSE(StoredBlock("B"));
  EXPECT_FALSE(StoredBlock("C"));
  // A clean handler is not even asked for its data, so building a large block costs nothing when
  // it has not changed.
  EXPECT_EQ(clean.getSaveDataCalls, 0);
  EXPECT_TRUE(dirty.dirty) << "the manager never clears the dirty flag";
  EXPECT_EQ(log.Count(Severity::Log, "Update SaveData for 'A',\n"), 1);
  EXPECT_EQ(manager->GetCoreVersion(), 1);

  // A clean handler keeps the block the storage holds.
  dirty.Change("second");
  // The content is now "second" but the flag says clean, so the save has to go by the flag and
  // leave "new:A" in the store.
  dirty.dirty = false;
  ASSERT_TRUE(manager->SaveGame()) << "CoreVersion is written by every accepted save";
  EXPECT_EQ(StoredBlock("A")->data, "new:A");
}

TEST_F(SaveGameManagerTest, ASecondHandlerUnderAKeyReplacesTheFirstInPlace) {
  auto manager = MakeManager();
  FakeHandler first("K"), other("L"), second("K");
  manager->RegisterSaveGameHandler(&first);
  manager->RegisterSaveGameHandler(&other);
  manager->RegisterSaveGameHandler(&second);
  ASSERT_EQ(manager->DataHandlers().size(), 2u);
  // The second handler under "K" takes over index 0, ahead of "L", so the order in which handlers
  // are served does not shift.
  EXPECT_EQ(manager->DataHandlers()[0].second, &second);

  manager->CreateOrLoadSaveData(false);
  // Both handlers under the key have something to save. Only the registered one may be asked,
  // otherwise "stale" could overwrite "fresh".
  first.Change("stale");
  second.Change("fresh");
  ASSERT_TRUE(manager->SaveGame());
  EXPECT_EQ(first.getSaveDataCalls, 0);
  EXPECT_EQ(StoredBlock("K")->data, "fresh");
  manager->Reload();
  EXPECT_TRUE(first.reloads.empty());
  EXPECT_EQ(second.reloads.size(), 1u);
}

TEST_F(SaveGameManagerTest, DisabledSavesAreRefused) {
  auto manager = MakeManager();
  FakeHandler handler("A");
  manager->RegisterSaveGameHandler(&handler);
  LogCapture log;
  EXPECT_FALSE(manager->SaveGame()) << "before the load";
  manager->CreateOrLoadSaveData(false);
  manager->EnableSaveGame = false;
  // The load at time 0 set the next auto-save to 120, so at 500 each of the three frames tries to
  // save. Together with the attempt before the load that makes four warnings.
  now = 500.0f;
  for (int frame = 0; frame < 3; ++frame) manager->HandleAutoSave();
  EXPECT_EQ(log.Count(Severity::Warning, "SaveData called while disabled, ignoring"), 4)
      << "every frame past the auto-save time tries and is refused";
  EXPECT_FALSE(store.HasKey("_secured__1"));
  EXPECT_EQ(manager->NextAutoSaveTime(), 120.0f) << "a refused save does not re-arm the timer";
}

TEST_F(SaveGameManagerTest, AutoSaveFollowsTheRealTimeInterval) {
  auto manager = MakeManager(120.0f);
  FakeHandler handler("A");
  manager->RegisterSaveGameHandler(&handler);
  // Before the load the due time is close to the largest float, so no real clock value passes it.
  EXPECT_GT(manager->NextAutoSaveTime(), 1e38f) << "not armed before the load";
  now = 10.0f;
  manager->CreateOrLoadSaveData(false);
  EXPECT_EQ(manager->NextAutoSaveTime(), 130.0f);

  // Detects a save by its flush of the store, because HandleAutoSave is called here without a
  // result to look at.
  const auto savesAt = [&](float t) {
    now = t;
    const int before = store.flushes;
    manager->HandleAutoSave();
    return store.flushes != before;
  };
  EXPECT_FALSE(savesAt(130.0f)) << "due strictly after the interval";
  EXPECT_TRUE(savesAt(130.5f));
  // The next time counts from the moment of the save, not from the missed due time: 130.5 + 120 =
  // 250.5.
  EXPECT_EQ(manager->NextAutoSaveTime(), 250.5f);
  now = 200.0f;
  // Saving at 200 moves the due time from 250.5 to 320, so 251 is too early and 320.5 is late
  // enough.
  ASSERT_TRUE(manager->SaveGame());  // a pause save restarts the interval
  EXPECT_FALSE(savesAt(251.0f));
  EXPECT_TRUE(savesAt(320.5f));

  // An interval of 1 already counts as switched off, just like zero and negative ones. A first
  // save would land in slot 1, so its key must stay absent.
  for (float interval : {1.0f, 0.0f, -5.0f}) {
    store = FakePreferenceStore();
    auto off = MakeManager(interval);
    off->CreateOrLoadSaveData(false);
    now = 1e6f;
    off->HandleAutoSave();
    EXPECT_FALSE(store.HasKey("_secured__1")) << interval;
  }
}

TEST_F(SaveGameManagerTest, ReloadHandsEveryBlockOutAgainAndRefusesRegistrations) {
  auto manager = MakeManager();
  FakeHandler a("A"), b("B");
  manager->RegisterSaveGameHandler(&a);
  manager->RegisterSaveGameHandler(&b);
  manager->CreateOrLoadSaveData(false);
  a.Change("saved");
  // With its flag lowered, B is skipped by the save and has no stored block when the reload comes.
  b.dirty = false;
  ASSERT_TRUE(manager->SaveGame());
  a.Change("unsaved");

  // A handler that tries to register another one while reloading.
  struct Registering : FakeHandler {
    using FakeHandler::FakeHandler;
    SaveGameManager* manager = nullptr;
    FakeHandler* extra = nullptr;
    // The base call records the reload first. The registration then happens while the manager is
    // still going through its handlers, where growing the list could invalidate the loop.
    void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
      FakeHandler::ReloadSaveDataWrapper(loaded);
      manager->RegisterSaveGameHandler(extra);
    }
  } registering("C");
  FakeHandler extra("D");
  registering.manager = manager.get();
  registering.extra = &extra;
  // Registering "C" itself is allowed, since no reload is running yet. It becomes the third and
  // last handler.
  manager->RegisterSaveGameHandler(&registering);

  LogCapture log;
  manager->Reload();
  ASSERT_EQ(a.reloads.size(), 1u);
  EXPECT_EQ(a.reloads[0]->data, "saved");
  ASSERT_EQ(b.reloads.size(), 1u);
  EXPECT_FALSE(b.reloads[0]) << "no stored block: the reload passes none";
  const std::string refused =
      "RegisterSaveGameHandler not allowed to be called during Reload / ReloadSaveData";
  // This has to be an ASSERT: it guarantees that the search below finds a line, so the iterator
  // can be dereferenced.
  ASSERT_EQ(log.Errors(refused), 1);
  const auto line = std::find_if(log.lines.begin(), log.lines.end(),
                                 [&](const auto& l) { return l.message == refused; });
  EXPECT_EQ(line->category, "D") << "logged under the refused handler's key";
  EXPECT_EQ(manager->DataHandlers().size(), 3u);
  EXPECT_FALSE(manager->IsReloading());
}

// The exception leaves Reload before the flag is lowered, and callers see it. Initialize is what
// puts the flag back.
TEST_F(SaveGameManagerTest, AFailingReloadLeavesTheFlagUntilTheNextInitialisation) {
  auto manager = MakeManager();
  struct Failing : FakeHandler {
    using FakeHandler::FakeHandler;
    void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>&) override {
      throw std::runtime_error("cannot reload");
    }
  } failing("F");
  manager->RegisterSaveGameHandler(&failing);
  manager->CreateOrLoadSaveData(false);
  EXPECT_THROW(manager->Reload(), std::runtime_error);
  EXPECT_TRUE(manager->IsReloading());
  manager->Initialize();
  EXPECT_FALSE(manager->IsReloading());
}

TEST_F(SaveGameManagerTest, ExportThenImportRestoresEveryHandler) {
  auto manager = MakeManager();
  FakeHandler a("A"), b("B", 2);
  manager->RegisterSaveGameHandler(&a);
  manager->RegisterSaveGameHandler(&b);
  manager->CreateOrLoadSaveData(false);
  a.Change("alpha");
  b.Change("beta");
  // The changes to "alpha" and "beta" were not saved before this call, so the export has to store
  // them first. The text returned is exactly the one in the current slot.
  const std::string exported = manager->ExportSaveData();
  EXPECT_EQ(exported, store.strings[manager->PreferenceKey()]);

  a.Change("changed");
  b.Change("changed");
  ASSERT_TRUE(manager->SaveGame());
  // Drops the records of earlier loads, so that the counts below belong to the import alone.
  a.loads.clear();
  b.loads.clear();
  ASSERT_TRUE(manager->ImportSaveData(exported));
  ASSERT_EQ(a.loads.size(), 1u);
  EXPECT_EQ(a.loads[0], SaveDataWrapper(std::string("alpha"), 1));
  EXPECT_EQ(b.loads[0], SaveDataWrapper(std::string("beta"), 2));

  // The same text goes into another installation with the same keys.
  FakePreferenceStore otherStore;
  // This manager was not loaded before the import. ImportSaveData has to bring it to a loaded
  // state and hand the block to its handler.
  SaveGameManager other(Settings(), otherStore, [] { return 0.0f; });
  FakeHandler otherA("A");
  other.RegisterSaveGameHandler(&otherA);
  ASSERT_TRUE(other.ImportSaveData(exported));
  EXPECT_EQ(otherA.content, "alpha");
}

TEST_F(SaveGameManagerTest, ImportRefusesTextsThatDoNotDecode) {
  auto manager = MakeManager();
  FakeHandler a("A");
  manager->RegisterSaveGameHandler(&a);
  manager->CreateOrLoadSaveData(false);
  a.Change("kept");
  ASSERT_TRUE(manager->SaveGame());
  const auto before = store.strings;

  // Stored with other keys, damaged, and not Base64 at all.
  FakePreferenceStore foreignStore;
  SaveGameManagerSettings foreign = Settings();
  foreign.secure.key2 = "OtherMask!";
  // key1 is scrambled with the new key2, so the pair is a valid configuration of its own. Texts
  // written with it are well formed and fail only because the keys differ.
  foreign.secure.key1 = AESEncryption::ScrambleKeyText(AesCipher{std::vector<uint8_t>(16, 7), {}},
                                                       foreign.secure.key2);
  SaveGameManager other(foreign, foreignStore, [] { return 0.0f; });
  other.CreateOrLoadSaveData(false);
  const std::string foreignText = other.ExportSaveData();
  // Guards the first case below: an empty text would be refused for a different reason than its
  // keys.
  ASSERT_FALSE(foreignText.empty());

  for (const std::string& bad : {foreignText, "x" + before.at("_secured__1"), std::string("%%%")}) {
    LogCapture log;
    EXPECT_FALSE(manager->ImportSaveData(bad));
    EXPECT_EQ(log.Errors("nothing was stored"), 1);
    // Compares all stored strings, so a refused import may neither touch the current slot nor
    // leave a new one behind.
    EXPECT_EQ(store.strings, before);
  }
}

TEST_F(SaveGameManagerTest, CoreVersionReadsZeroWhenAbsentOrNotANumber) {
  auto manager = MakeManager();
  // Reading the version before the load gives 0, although the storage underneath throws when it is
  // read unloaded.
  EXPECT_EQ(manager->GetCoreVersion(), 0) << "not loaded";
  manager->CreateOrLoadSaveData(false);
  EXPECT_EQ(manager->GetCoreVersion(), 0);
  // Goes around SetCoreVersion, which takes a number, to plant text that cannot be parsed.
  manager->Secure().SetString("CoreVersion", "abc");
  EXPECT_EQ(manager->GetCoreVersion(), 0);
  manager->SetCoreVersion(4);
  EXPECT_EQ(manager->GetCoreVersion(), 4);
}

TEST_F(SaveGameManagerTest, ShutdownSavesPendingChangesAndUnloads) {
  auto manager = MakeManager();
  FakeHandler a("A");
  manager->RegisterSaveGameHandler(&a);
  manager->CreateOrLoadSaveData(false);
  manager->SetCoreVersion(1);  // a pending change
  manager->OnShutdown();
  EXPECT_FALSE(manager->Secure().IsInitialized());
  EXPECT_FALSE(manager->EnableSaveGame);
  // The store was empty, so this first save goes to slot 1. The number shows that shutdown really
  // wrote something.
  EXPECT_EQ(store.ints["_secured__LastSlot"], 1);
  LogCapture log;
  EXPECT_FALSE(manager->SaveGame());

  // A new initialisation of the same Core loads again.
  manager->Initialize();
  // skipReload applies only to a storage that is loaded. Shutdown unloaded this one, so it is read
  // again and finds version 1.
  manager->CreateOrLoadSaveData(true);
  EXPECT_EQ(manager->GetCoreVersion(), 1);
}

}  // namespace
}  // namespace velmora
