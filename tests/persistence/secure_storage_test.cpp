/*
 * Tests the storage that keeps a string dictionary as one encoded text in a preference store. A
 * save turns the dictionary into XML, compresses and encrypts it as the settings ask, and writes
 * Base64 text to the next slot in a ring, together with the number of that slot. A load starts at
 * the recorded slot and falls back to older ones when a text does not decode. Each test runs real
 * storages over a fake store, which lets it damage texts, change slot numbers, make writes fail
 * and imitate a restart with another storage.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "persistence/save_game_manager.h"
#include "persistence/secure_storage.h"
#include "tests/persistence/persistence_fakes.h"
#include "tests/persistence/reference_codec.h"

namespace velmora {
namespace {

using testing::FakePreferenceStore;
using testing::LogCapture;

// Slot 0 uses the bare name and slot n adds "_n" after it. The third key holds the number of the
// slot written last, which decides where a load starts and which slot a save uses next.
constexpr const char* kBase = "_secured_";
constexpr const char* kSlot1 = "_secured__1";
constexpr const char* kLastSlot = "_secured__LastSlot";

class SecureStorageTest : public ::testing::Test {
 protected:
  SecureStorage MakeStorage(SecureStorageSettings settings = testing::TestStorageSettings()) {
    return SecureStorage(std::move(settings), store);
  }
  // The dictionary stored under `key`, decoded with the test keys.
  std::optional<StringDictionary> Stored(const std::string& key) {
    // Uses the storage's own decoder, which is enough to look at contents. The format itself is
    // checked with ReferenceOpen, which does not share the decryption and decompression code.
    return SecureStorage::DeserializeData(store.GetString(key), true, &cipher_);
  }

  FakePreferenceStore store;
  // Has to match the key texts in TestStorageSettings, or Stored and ReferenceOpen could not open
  // what the storages write.
  AesCipher cipher_ = testing::TestCipher();
};

TEST_F(SecureStorageTest, ALoadBeforeTheSetUpUsesTheKeys) {
  {
    SecureStorage first = MakeStorage();
    first.Initialize();
    first.SetString("a", "secret");
    ASSERT_TRUE(first.Save(true));
  }
  SecureStorage storage = MakeStorage();
  // Initialize was not called, so Load has to prepare the cipher itself. Without it the encrypted
  // text from the first storage could not be read.
  storage.Load();
  EXPECT_EQ(storage.GetString("a", ""), "secret");
  ASSERT_NE(storage.Cipher(), nullptr);
  // A failed set-up leaves no half-made cipher behind.
  SecureStorageSettings missing = testing::TestStorageSettings();
  missing.key2 = "";
  SecureStorage broken = MakeStorage(missing);
  EXPECT_THROW(broken.Load(), std::runtime_error);
  // The second attempt has to fail like the first. If the failed one had left any state behind,
  // this call could pass and work without a proper key.
  EXPECT_THROW(broken.Load(), std::runtime_error);
  EXPECT_FALSE(broken.IsInitialized());
}

TEST_F(SecureStorageTest, SavesAlternateBetweenTwoSlotsAndRecordTheLastOne) {
  SecureStorage storage = MakeStorage();
  storage.Initialize();
  EXPECT_EQ(storage.PreferenceKey(), kBase);

  storage.SetInt("CoreVersion", 1);
  ASSERT_TRUE(storage.Save(true));
  EXPECT_FALSE(store.HasKey(kBase));
  // With no recorded slot, counting starts from 0, and one backup makes a ring of two: (0 + 1) % 2
  // = 1. The next save goes to (1 + 1) % 2 = 0.
  EXPECT_EQ(store.ints[kLastSlot], 1);
  EXPECT_EQ(storage.PreferenceKey(), kSlot1);

  // Opened independently: Base64, AES-CBC, GZip, then the dictionary's XML.
  const auto xml = testing::ReferenceOpen(store.strings[kSlot1], &cipher_, true);
  ASSERT_TRUE(xml);
  EXPECT_EQ(
      *xml,
      "<SerializableDictionaryOfStringString>\n\t<item>\n\t\t<key>\n\t\t\t<string>CoreVersion"
      "</string>\n\t\t</key>\n\t\t<value>\n\t\t\t<string>1</string>\n\t\t</value>\n\t</item>\n"
      "</SerializableDictionaryOfStringString>\n");

  storage.SetString("b", "two");
  ASSERT_TRUE(storage.Save(true));
  EXPECT_EQ(store.ints[kLastSlot], 0);
  EXPECT_EQ(Stored(kBase)->size(), 2u);
  EXPECT_EQ(Stored(kSlot1)->size(), 1u) << "the previous save survives in the other slot";
  EXPECT_EQ(store.flushes, 2) << "each save commits the text and the slot number together";

  // Without a backup the save goes to slot 0.
  storage.SetString("c", "three");
  // The last save was in slot 0 as well, so a rotating save would now have gone to slot 1. Staying
  // at 0 shows that false turns the rotation off, at the price of overwriting the newest save.
  ASSERT_TRUE(storage.Save(false));
  EXPECT_EQ(store.ints[kLastSlot], 0);
}

TEST_F(SecureStorageTest, ASaveWithoutChangesWritesNothing) {
  SecureStorage storage = MakeStorage();
  storage.Initialize();
  EXPECT_FALSE(storage.Save(true));
  storage.SetString("a", "1");
  ASSERT_TRUE(storage.Save(true));
  // Counts writes instead of comparing texts, because writing the same text again would leave the
  // store looking unchanged.
  const int writes = store.writes;
  EXPECT_FALSE(storage.Save(true));
  EXPECT_EQ(store.writes, writes);
}

TEST_F(SecureStorageTest, ReadsIntegersOnlyFromDecimalText) {
  SecureStorage storage = MakeStorage();
  storage.Initialize();
  // Spaces around the number and a plus sign are accepted. Trailing letters, fractions and
  // 2147483648, one more than int32_t can hold, give the default of -1 instead of a partial or
  // wrapped value.
  const std::pair<const char*, int32_t> cases[] = {{"42", 42},         {" -7 ", -7}, {"+3", 3},
                                                   {"abc", -1},        {"", -1},     {"4x", -1},
                                                   {"2147483648", -1}, {"1.5", -1}};
  for (const auto& [text, expected] : cases) {
    storage.SetString("k", text);
    EXPECT_EQ(storage.GetInt("k", -1), expected) << text;
  }
  EXPECT_EQ(storage.GetInt("absent", 9), 9);
  EXPECT_EQ(storage.GetString("absent", "d"), "d");
}

TEST_F(SecureStorageTest, LoadsWhatAnotherInstanceSaved) {
  {
    SecureStorage first = MakeStorage();
    first.Initialize();
    first.SetString("UserConsent", "block");
    first.SetInt("CoreVersion", 1);
    ASSERT_TRUE(first.Save(true));
  }
  SecureStorage second = MakeStorage();
  second.Initialize();
  EXPECT_EQ(second.GetString("UserConsent", ""), "block");
  EXPECT_EQ(second.GetInt("CoreVersion", 0), 1);
  // Filling the dictionary from the store does not count as a change, otherwise each start would
  // cause a needless save.
  EXPECT_FALSE(second.HasChanged());
}

TEST_F(SecureStorageTest, ClearSaveDeletesOnlyTheCurrentSlot) {
  SecureStorage storage = MakeStorage();
  storage.Initialize();
  storage.SetString("a", "first");
  ASSERT_TRUE(storage.Save(true));  // slot 1
  storage.SetString("a", "second");
  ASSERT_TRUE(storage.Save(true));  // slot 0
  storage.ClearSave();
  EXPECT_TRUE(storage.Data()->empty());
  EXPECT_FALSE(storage.HasChanged());
  EXPECT_FALSE(store.HasKey(kBase));
  // The recorded slot has no text any more. That counts as an empty save and not as damage, so the
  // load does not bring back "first" from slot 1.
  storage.Load();
  EXPECT_TRUE(storage.Data()->empty());
  EXPECT_EQ(*Stored(kSlot1)->Find("a"), "first");
}

TEST_F(SecureStorageTest, CompressionAndEncryptionCanEachBeSwitchedOff) {
  {
    // With encryption off the key texts are not needed, and Initialize must not ask for them.
    SecureStorageSettings settings;  // no key texts at all
    settings.encrypted = false;
    SecureStorage storage = MakeStorage(settings);
    ASSERT_NO_THROW(storage.Initialize());
    EXPECT_EQ(storage.Cipher(), nullptr);
    storage.SetString("a", "1");
    ASSERT_TRUE(storage.Save(true));
    const auto xml = testing::ReferenceOpen(store.strings[kSlot1], nullptr, true);
    ASSERT_TRUE(xml);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(xml->rfind("<SerializableDictionaryOfStringString>", 0), 0u);
  }
  // A new store has no recorded slot, so the second half also finds its first save in slot 1.
  store = FakePreferenceStore();
  {
    SecureStorageSettings settings = testing::TestStorageSettings();
    settings.compressed = false;
    SecureStorage storage = MakeStorage(settings);
    storage.Initialize();
    storage.SetString("a", "1");
    ASSERT_TRUE(storage.Save(true));
    const auto xml = testing::ReferenceOpen(store.strings[kSlot1], &cipher_, false);
    ASSERT_TRUE(xml) << "the XML is encrypted directly";
    EXPECT_EQ(xml->rfind("<SerializableDictionaryOfStringString>", 0), 0u);
  }
}

TEST_F(SecureStorageTest, KeyTextsAreRequiredAndCheckedWhenEncrypting) {
  // Each key text is tried once empty and once blank while the other one is filled in. Spaces and
  // tabs alone count as missing.
  for (const auto& [key1, key2] : {std::pair<std::string, std::string>{"", "mask"},
                                   {"QUJD", ""},
                                   {"  ", "mask"},
                                   {"QUJD", " \t"}}) {
    SecureStorageSettings settings;
    settings.key1 = key1;
    settings.key2 = key2;
    SecureStorage storage = MakeStorage(settings);
    // A try block rather than EXPECT_THROW, because the message is compared too. It tells the
    // person setting up a project what to do.
    try {
      storage.Initialize();
      ADD_FAILURE() << "no error for '" << key1 << "', '" << key2 << "'";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "Game Specific encryption key required, for each project open the Core asset and "
                "hit the AppKey button, save the generated key, then never touch it again!");
    }
    EXPECT_FALSE(storage.IsInitialized());
  }

  SecureStorageSettings notBase64 = testing::TestStorageSettings();
  notBase64.key1 = "not*base64";
  SecureStorage broken = MakeStorage(notBase64);
  // Text that is present but not Base64 gives std::invalid_argument. That type does not derive
  // from std::runtime_error, so callers can tell it from a missing key.
  EXPECT_THROW(broken.Initialize(), std::invalid_argument);
  EXPECT_FALSE(broken.IsInitialized());
}

TEST_F(SecureStorageTest, UnusableKeyMaterialIsAConfigurationErrorNotAPlainSave) {
  SecureStorageSettings settings = testing::TestStorageSettings();
  settings.key2 = "another mask";  // key1 still decodes, but to no key and IV
  // The origin is repeated in the error message, so the reader learns which asset holds the
  // unusable keys.
  settings.origin = "the Core asset 'assets/core/core.json'";
  SecureStorage storage = MakeStorage(settings);
  try {
    storage.Initialize();
    ADD_FAILURE() << "no error for key texts that give no cipher";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("key1 and key2 of the Core asset "
                                               "'assets/core/core.json'"));
  }
  EXPECT_FALSE(storage.IsInitialized());
  // After the failed set-up the storage refuses data, so nothing can reach the store unencrypted.
  EXPECT_THROW(storage.SetString("a", "1"), std::exception);
  EXPECT_TRUE(store.strings.empty());
}

TEST_F(SecureStorageTest, AFailedWriteIsReportedAndRetriedByTheNextSave) {
  struct Case {
    const char* name;
    // A pointer to one of the fake store's failure switches. It lets a single loop break each step
    // of a save in turn: the text, the slot number and the flush.
    bool FakePreferenceStore::*failure;
  };
  for (const Case& c : {Case{"slot text", &FakePreferenceStore::failSetString},
                        Case{"slot number", &FakePreferenceStore::failSetInt},
                        Case{"flush", &FakePreferenceStore::failFlush}}) {
    // Replacing the store also clears the failure switch of the previous round and the recorded
    // slot.
    store = FakePreferenceStore();
    SecureStorage storage = MakeStorage();
    storage.Initialize();
    storage.SetString("a", "kept");
    ASSERT_TRUE(storage.Save(true));

    LogCapture log;
    storage.SetString("a", "pending");
    store.*c.failure = true;
    EXPECT_FALSE(storage.Save(true)) << c.name;
    EXPECT_TRUE(storage.HasChanged()) << c.name;
    EXPECT_GE(log.Errors(), 1) << c.name;
    // The failed save was aimed at slot 0. Whichever step broke, the recorded number has to remain
    // 1, since it must not point at a text that was not fully committed.
    EXPECT_EQ(store.ints[kLastSlot], 1) << c.name << ": the previous save stays current";

    // A restart at this point still finds the previous complete save.
    SecureStorage restarted = MakeStorage();
    restarted.Initialize();
    EXPECT_EQ(restarted.GetString("a", ""), "kept") << c.name;

    store.*c.failure = false;
    // No value is set again before this call. The retry works because the failed save left the
    // storage marked as changed.
    EXPECT_TRUE(storage.Save(true)) << c.name;
    EXPECT_FALSE(storage.HasChanged());
    // Load on a storage that is already set up reads the store again and replaces "kept" with the
    // new value.
    restarted.Load();
    EXPECT_EQ(restarted.GetString("a", ""), "pending") << c.name;
  }
}

TEST_F(SecureStorageTest, AnUndecodableSlotFallsBackToTheNewestSlotThatDecodes) {
  SecureStorageSettings settings = testing::TestStorageSettings();
  // Two backups make three slots, so the three saves below fill 1, 2 and 0 and each slot holds a
  // different value.
  settings.backupSlots = 2;
  {
    SecureStorage storage = MakeStorage(settings);
    storage.Initialize();
    for (const char* value : {"one", "two", "three"}) {  // slots 1, 2, 0
      storage.SetString("a", value);
      ASSERT_TRUE(storage.Save(true));
    }
  }
  ASSERT_EQ(store.ints[kLastSlot], 0);
  store.strings[kBase] = "damaged" + store.strings[kBase];

  LogCapture log;
  SecureStorage storage = MakeStorage(settings);
  storage.Initialize();
  // The search walks backwards through the ring from the recorded slot: 0 is damaged, 2 decodes,
  // and 1 is not needed.
  EXPECT_EQ(storage.GetString("a", ""), "two") << "slot 2 is the newest slot before slot 0";
  EXPECT_EQ(log.Errors("'_secured__2'"), 1);
  EXPECT_EQ(storage.PreferenceKey(), "_secured__2");

  // The next save replaces the damaged slot, not an older good one.
  storage.SetString("a", "four");
  // The storage now counts from slot 2, the one it loaded, so the next slot is (2 + 1) % 3 = 0.
  ASSERT_TRUE(storage.Save(true));
  EXPECT_EQ(store.ints[kLastSlot], 0);
  EXPECT_EQ(*Stored(kBase)->Find("a"), "four");
  EXPECT_EQ(*Stored("_secured__2")->Find("a"), "two");
  EXPECT_EQ(*Stored(kSlot1)->Find("a"), "one");
}

TEST_F(SecureStorageTest, WhenNoSlotDecodesTheStorageStartsEmpty) {
  store.strings[kBase] = "AAAA";
  store.strings[kSlot1] = "not base64 at all";
  LogCapture log;
  SecureStorage storage = MakeStorage();
  storage.Initialize();
  // Unreadable saves do not block the start. The set-up succeeds with an empty dictionary, and the
  // error in the log is the sign that data was lost.
  ASSERT_TRUE(storage.IsInitialized());
  EXPECT_TRUE(storage.Data()->empty());
  EXPECT_EQ(log.Errors("starting with an empty save"), 1);
}

// With one backup only slots 0 and 1 exist. A recorded number outside that range must not be
// mistaken for an empty slot, because the next save would then replace real data with an almost
// empty dictionary.
TEST_F(SecureStorageTest, ASlotNumberThatNamesNoSlotFallsBackAndNeverWipesTheSave) {
  struct Case {
    const char* name;
    int32_t lastSlot;
  };
  // The two extremes also test the arithmetic: adding 1 to the largest int32_t overflows, so the
  // number has to be checked before the next slot is worked out.
  const Case cases[] = {{"one past the last slot", 2},
                        {"negative", -1},
                        {"largest", std::numeric_limits<int32_t>::max()},
                        {"smallest", std::numeric_limits<int32_t>::min()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store = FakePreferenceStore();
    {
      SecureStorage storage = MakeStorage();
      storage.Initialize();
      for (const char* value : {"older", "newer"}) {  // slots 1 and 0
        storage.SetString("a", value);
        ASSERT_TRUE(storage.Save(true));
      }
    }
    store.ints[kLastSlot] = c.lastSlot;

    LogCapture log;
    SecureStorage storage = MakeStorage();
    storage.Initialize();
    EXPECT_EQ(storage.GetString("a", ""), "newer");
    EXPECT_EQ(log.Errors("does not exist"), 1);
    // The quit save goes to the slot after the one loaded; the older save survives it.
    storage.SetString("b", "x");
    storage.OnShutdown();
    EXPECT_EQ(store.ints[kLastSlot], 1);
    EXPECT_EQ(*Stored(kSlot1)->Find("a"), "newer");
    EXPECT_EQ(*Stored(kBase)->Find("a"), "newer");
  }
}

// Slot texts that inflate far beyond a save: refused at load (falling back to the older slot) and
// at import, without inflating them whole.
TEST_F(SecureStorageTest, SaveTextsThatInflateTooFarAreRefused) {
  // Encodes with the test keys and the normal pipeline, so each text is well formed and can be
  // refused only for its size or ratio.
  auto textOf = [&](std::string value) {
    StringDictionary data;
    data.Set("a", std::move(value));
    return SecureStorage::SerializeData(data, true, &cipher_);
  };
  std::string varied(2 << 20, 'x');
  // A fixed start value gives the same letters in each run. Unsigned arithmetic wraps by
  // definition, so the generator needs no overflow check. Varied letters compress far less than a
  // repeated one, which leaves the size cap as the deciding limit.
  std::uint32_t state = 1;
  for (char& c : varied) {
    state = state * 1'103'515'245u + 12'345u;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  struct Case {
    const char* name;
    std::string text;
    int32_t maxSaveBytes;
    bool accepted;
  };
  // The first two rows share one text and differ only in the cap. In the third, 40 MiB is below
  // the 512 MiB cap, so the compression ratio has to be what refuses it.
  const Case cases[] = {
      {"2 MiB of varied text, within the cap", textOf(varied), 16 << 20, true},
      {"2 MiB of varied text, over a 1 MiB cap", textOf(varied), 1 << 20, false},
      // 40 MiB of one letter is a 40 KB text: a ratio of about 1000 to 1.
      {"40 MiB from 40 KB, under the largest cap", textOf(std::string(40 << 20, 'a')),
       512 << 20, false},
      {"a small save", textOf("hello"), 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store = FakePreferenceStore();
    SecureStorageSettings settings = testing::TestStorageSettings();
    settings.maxSaveBytes = c.maxSaveBytes;
    {
      SecureStorage storage = MakeStorage(settings);
      storage.Initialize();
      storage.SetString("a", "older");
      ASSERT_TRUE(storage.Save(true));  // slot 1
    }
    // Plants the text as the current save, with the good "older" save in slot 1 as the fallback.
    store.strings[kBase] = c.text;
    store.ints[kLastSlot] = 0;
    LogCapture log;
    SecureStorage storage = MakeStorage(settings);
    storage.Initialize();
    // Reading "older" means that the load fell back, so it must happen exactly when the text is
    // not accepted.
    EXPECT_EQ(storage.GetString("a", "") == "older", !c.accepted);
    // Calls the decoder directly with the storage's limit, to show that the refusal comes from
    // decoding and not from the slot search.
    EXPECT_EQ(SecureStorage::DeserializeData(c.text, true, &cipher_, storage.MaxSaveBytes())
                  .has_value(),
              c.accepted);

    SaveGameManagerSettings managerSettings;
    managerSettings.secure = settings;
    // The import goes through the same settings, so it has to agree with the load about each text.
    SaveGameManager manager(managerSettings, store, [] { return 0.0f; });
    EXPECT_EQ(manager.ImportSaveData(c.text), c.accepted);
  }
}

TEST_F(SecureStorageTest, ASaveTooLargeToLoadAgainIsNotWritten) {
  SecureStorageSettings settings = testing::TestStorageSettings();
  settings.maxSaveBytes = 4096;
  SecureStorage storage = MakeStorage(settings);
  storage.Initialize();
  storage.SetString("a", "fits");
  ASSERT_TRUE(storage.Save(true));
  // 8192 equal letters compress to far less than 4096 bytes, so the limit has to be measured on
  // the data before compression, as a load would inflate it.
  storage.SetString("a", std::string(8192, 'z'));
  LogCapture log;
  EXPECT_FALSE(storage.Save(true));
  EXPECT_EQ(log.Errors("larger than maxSaveBytes"), 1);
  // The refused save leaves both slots as they were: "fits" in slot 1 and nothing in slot 0.
  EXPECT_EQ(*Stored(kSlot1)->Find("a"), "fits");
  EXPECT_FALSE(store.HasKey(kBase));

  // 1024 was accepted as a cap in the test above, so 1023 is the first value below the allowed
  // range. The others are zero and a number beyond the upper end.
  for (const int32_t bad : {0, 1023, std::numeric_limits<int32_t>::max()}) {
    settings.maxSaveBytes = bad;
    SecureStorage outOfRange = MakeStorage(settings);
    EXPECT_THROW(outOfRange.Initialize(), std::invalid_argument) << bad;
  }
}

TEST_F(SecureStorageTest, ShutdownSavesPendingChangesOnlyWhenAsked) {
  for (bool saveOnQuit : {true, false}) {
    store = FakePreferenceStore();
    SecureStorageSettings settings = testing::TestStorageSettings();
    settings.saveOnQuit = saveOnQuit;
    SecureStorage storage = MakeStorage(settings);
    storage.Initialize();
    storage.SetString("a", "unsaved");
    storage.OnShutdown();
    // The storage is unloaded in both cases. Only the write to slot 1 depends on the setting.
    EXPECT_FALSE(storage.IsInitialized());
    EXPECT_EQ(store.HasKey(kSlot1), saveOnQuit);
  }
}

TEST_F(SecureStorageTest, SlotsAndMisuse) {
  SecureStorageSettings settings = testing::TestStorageSettings();
  // Without backups the ring has one slot, and (0 + 1) % 1 = 0 keeps each save in place even
  // though a backup is asked for.
  settings.backupSlots = 0;
  SecureStorage single = MakeStorage(settings);
  single.Initialize();
  for (int i = 0; i < 3; ++i) {
    // A different number in each round keeps the dictionary changed, otherwise Save would return
    // false.
    single.SetInt("n", i);
    ASSERT_TRUE(single.Save(true));
    EXPECT_EQ(store.ints[kLastSlot], 0);
  }
  EXPECT_FALSE(store.HasKey(kSlot1));

  SecureStorage unloaded = MakeStorage();
  // Reading or writing values before a load is a programming error and throws. Save merely returns
  // false, so a late or early save call does no harm.
  EXPECT_THROW((void)unloaded.GetInt("a", 0), std::logic_error);
  EXPECT_THROW(unloaded.SetString("a", "b"), std::logic_error);
  EXPECT_FALSE(unloaded.Save(true));

  for (const int32_t slots : {-1, SecureStorage::kMaxBackupSlots + 1,
                              std::numeric_limits<int32_t>::max()}) {
    settings.backupSlots = slots;
    SecureStorage outOfRange = MakeStorage(settings);
    EXPECT_THROW(outOfRange.Initialize(), std::invalid_argument) << slots;
  }
  // The largest slot count rotates through its last slot and back to 0.
  store = FakePreferenceStore();
  settings.backupSlots = SecureStorage::kMaxBackupSlots;
  // Starts one slot before the end, so two saves are enough to reach the last slot and wrap to 0
  // without filling the whole ring.
  store.ints[kLastSlot] = SecureStorage::kMaxBackupSlots - 1;
  SecureStorage many = MakeStorage(settings);
  many.Initialize();
  for (const int32_t expected : {SecureStorage::kMaxBackupSlots, 0}) {
    many.SetInt("n", expected);
    ASSERT_TRUE(many.Save(true));
    EXPECT_EQ(store.ints[kLastSlot], expected);
  }
}

}  // namespace
}  // namespace velmora
