/*
 * Runs the core upgrade against an in-memory store to check how an old save, one JSON text under a
 * single key, moves into the current secure storage. The upgrade works through a SaveGameManager
 * with a registered handler; results are read from the handler and, through a separate reader,
 * from the store. The main rule tested is that the old entry is deleted only once its converted
 * form has been stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "persistence/core_save_upgrade_4_0_0.h"
#include "persistence/save_data_wrapper_xml.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

using testing::FakeHandler;
using testing::FakePreferenceStore;
using testing::LogCapture;

// Each value is itself JSON text, hence the escaped quotes. "Orphan" has no registered handler,
// and its block must survive the conversion all the same.
constexpr const char* kLegacy = R"({"UserConsent":"{\"data\":\"legacy consent\",\"version\":1}",)"
                                R"("Orphan":"{\"data\":\"no handler\",\"version\":4}"})";

class MigrationTest : public ::testing::Test {
 protected:
  MigrationTest() {
    SaveGameManagerSettings settings;
    settings.secure = testing::TestStorageSettings();
    manager = std::make_unique<SaveGameManager>(settings, store, [] { return 0.0f; });
    manager->RegisterSaveGameHandler(&consent);
  }
  // Opens a new SecureStorage on the same store, so it sees what was really written and not what
  // the manager holds in memory.
  std::optional<SaveDataWrapper> Saved(const std::string& key) {
    SecureStorage reader(testing::TestStorageSettings(), store);
    reader.Initialize();
    return reader.GetObject<SaveDataWrapper>(key, std::nullopt);
  }

  // The store and the handler are declared before the manager that is given them, so they are
  // destroyed after it.
  FakePreferenceStore store;
  FakeHandler consent{"UserConsent"};
  std::unique_ptr<SaveGameManager> manager;
  CoreSaveUpgrade_4_0_0 upgrade;
};

TEST_F(MigrationTest, ALegacySaveIsConvertedHandedToItsHandlersSavedAndDeleted) {
  store.strings["_SaveKey_"] = kLegacy;
  upgrade.OnInitialize(*manager);

  EXPECT_EQ(consent.content, "legacy consent")
      << "the handler holds the migrated block, not a new one";
  EXPECT_EQ(Saved("UserConsent"), SaveDataWrapper(std::string("legacy consent"), 1));
  EXPECT_EQ(Saved("Orphan"), SaveDataWrapper(std::string("no handler"), 4));
  EXPECT_FALSE(store.HasKey("_SaveKey_"));
  EXPECT_EQ(manager->GetCoreVersion(), 1);
  EXPECT_TRUE(manager->EnableSaveGame);

  // A second start finds CoreVersion 1 and only loads.
  store.strings["_SaveKey_"] = kLegacy;
  SaveGameManagerSettings settings;
  settings.secure = testing::TestStorageSettings();
  SaveGameManager next(settings, store, [] { return 0.0f; });
  FakeHandler again("UserConsent");
  next.RegisterSaveGameHandler(&again);
  const int writes = store.writes;
  CoreSaveUpgrade_4_0_0().OnInitialize(next);
  EXPECT_EQ(again.content, "legacy consent");
  EXPECT_EQ(store.writes, writes);
  EXPECT_TRUE(store.HasKey("_SaveKey_"));
}

TEST_F(MigrationTest, AFreshInstallationWritesItsFirstSaveAtOnce) {
  upgrade.OnInitialize(*manager);
  EXPECT_EQ(consent.created, 1);
  // The text comes from FakeHandler::CreateNewSaveData, so new data was created and also stored
  // without a separate save call.
  EXPECT_EQ(Saved("UserConsent"), SaveDataWrapper(std::string("new:UserConsent"), 1));
  EXPECT_EQ(manager->GetCoreVersion(), 1);
}

TEST_F(MigrationTest, UnreadableLegacyTextIsKeptAndTheStartGoesOn) {
  store.strings["_SaveKey_"] = "{ broken";
  LogCapture log;
  ASSERT_NO_THROW(upgrade.OnInitialize(*manager));
  EXPECT_EQ(log.Errors("JSON reader exception:\n"), 1);
  EXPECT_EQ(store.strings["_SaveKey_"], "{ broken");
  // The core version advances and the handler starts with new data, although nothing could be
  // converted.
  EXPECT_EQ(manager->GetCoreVersion(), 1);
  EXPECT_EQ(consent.content, "new:UserConsent");
}

TEST_F(MigrationTest, TheLegacyEntryStaysUntilTheConvertedSaveIsStored) {
  store.strings["_SaveKey_"] = kLegacy;
  store.failSetInt = true;  // the slot number cannot be recorded: the save fails
  upgrade.OnInitialize(*manager);
  EXPECT_TRUE(store.HasKey("_SaveKey_"));

  // The next start migrates again and succeeds.
  store.failSetInt = false;
  SaveGameManagerSettings settings;
  settings.secure = testing::TestStorageSettings();
  SaveGameManager next(settings, store, [] { return 0.0f; });
  FakeHandler again("UserConsent");
  next.RegisterSaveGameHandler(&again);
  CoreSaveUpgrade_4_0_0().OnInitialize(next);
  EXPECT_FALSE(store.HasKey("_SaveKey_"));
  // Saved returns an optional, and reading through it relies on the second start having stored the
  // block.
  EXPECT_EQ(Saved("UserConsent")->data, "legacy consent");
}

}  // namespace
}  // namespace velmora
