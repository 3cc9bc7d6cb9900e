// A save text that does not decode (damage, or keys that changed) is kept, never written over,
// and comes back with the right keys.

#include <gtest/gtest.h>

#include <string>

#include "persistence/save_game_manager.h"
#include "persistence/secure_storage.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

using testing::FakePreferenceStore;
using testing::LogCapture;

// Slot 0 is stored under the bare base key and slot 1 under the base key plus "_1"; kLastSlot
// holds the number of the slot written last. Kept texts are numbered from 1 in the order they were
// set aside, which tells the tests which slot was replaced first.
constexpr const char* kBase = "_secured_";
constexpr const char* kSlot1 = "_secured__1";
constexpr const char* kLastSlot = "_secured__LastSlot";
constexpr const char* kAside1 = "_secured__SetAside_1";
constexpr const char* kAside2 = "_secured__SetAside_2";

// Another key and IV than the test keys: what a game update that changed key1/key2 would use.
StorageKeyTexts OtherKeys() {
  AesCipher cipher = testing::TestCipher();
  // XOR with a nonzero constant changes each key byte, for example 0xA0 to 0xFA, while the IV
  // stays that of TestCipher().
  for (uint8_t& b : cipher.key) b ^= 0x5A;
  return {AESEncryption::ScrambleKeyText(cipher, "UpdateMask"), "UpdateMask"};
}
StorageKeyTexts TestKeys() {
  const SecureStorageSettings settings = testing::TestStorageSettings();
  return {settings.key1, settings.key2};
}
SecureStorageSettings WithKeys(const StorageKeyTexts& keys,
                               std::vector<StorageKeyTexts> earlier = {}) {
  // Everything but the keys stays as in the test settings, so two storages built this way differ
  // only in what they can decode.
  SecureStorageSettings settings = testing::TestStorageSettings();
  settings.key1 = keys.key1;
  settings.key2 = keys.key2;
  settings.earlierKeys = std::move(earlier);
  return settings;
}

// One character of a stored text changed, as damage on the disk would.
std::string Damaged(std::string text) {
  // Swapping in A or B always changes the character but keeps the length and the Base64 alphabet,
  // so the text gets past the Base64 check and fails in a later decoding step. The text must not
  // be empty.
  char& c = text[text.size() / 2];
  c = c == 'A' ? 'B' : 'A';
  return text;
}

class KeptSaveTest : public ::testing::Test {
 protected:
  // Two saves with `keys`: both slots hold "levels" (slot 1 "7", slot 0 "8"), slot 0 current.
  void SaveTwice(const SecureStorageSettings& settings) {
    SecureStorage storage(settings, store);
    storage.Initialize();
    for (const char* levels : {"7", "8"}) {
      storage.SetString("levels", levels);
      ASSERT_TRUE(storage.Save(true));
    }
    // The tests count on this: with slot 0 current, the next save goes to slot 1. A failed ASSERT
    // only leaves this helper, so the test itself would run on.
    ASSERT_EQ(store.ints[kLastSlot], 0);
  }
  std::string Levels(const SecureStorageSettings& settings) {
    SecureStorage storage(settings, store);
    storage.Initialize();
    return storage.GetString("levels", "none");
  }

  // Each SecureStorage built on this store acts as a new start of the game that has only the
  // stored values to go by.
  FakePreferenceStore store;
};

TEST_F(KeptSaveTest, DamagedSlotsAreKeptAsideBeforeAnySaveReplacesThem) {
  const SecureStorageSettings settings = WithKeys(TestKeys());
  SaveTwice(settings);
  const std::string slot0 = store.strings[kBase] = Damaged(store.strings[kBase]);
  const std::string slot1 = store.strings[kSlot1] = Damaged(store.strings[kSlot1]);

  LogCapture log;
  SecureStorage storage(settings, store);
  storage.Initialize();
  EXPECT_TRUE(storage.Data()->empty());
  EXPECT_TRUE(storage.StartedOverUndecodableSave()) << "what the game can tell the player";
  EXPECT_EQ(log.Errors("starting with an empty save"), 1);
  EXPECT_EQ(log.Errors("The undecodable texts are kept"), 1);
  EXPECT_EQ(store.strings[kBase], slot0) << "a load only reads";
  ASSERT_EQ(storage.SkippedSlots().size(), 2u);
  EXPECT_NE(storage.SkippedSlots()[0].reason.find("damaged"), std::string::npos)
      << storage.SkippedSlots()[0].reason;

  // Two saves go round both slots; each damaged text is kept first, in the same commit.
  for (const char* levels : {"1", "2"}) {
    storage.SetString("levels", levels);
    // One flush per save shows that the kept text and the new slot text are committed together;
    // with two, a crash in between could leave only half of the change.
    const int flushes = store.flushes;
    ASSERT_TRUE(storage.Save(true));
    EXPECT_EQ(store.flushes, flushes + 1);
  }
  // Slot 0 was current, so the save of "1" replaced slot 1 and the save of "2" replaced slot 0;
  // the kept texts are numbered in that order.
  EXPECT_EQ(store.strings[kAside1], slot1);
  EXPECT_EQ(store.strings[kAside2], slot0);
  EXPECT_EQ(store.ints["_secured__SetAsideCount"], 2);
  EXPECT_EQ(log.Errors("is kept aside under '_secured__SetAside_1'"), 1);
  EXPECT_EQ(storage.SetAsideKeys(), (std::vector<std::string>{kAside1, kAside2}));

  // Later saves keep nothing more: the slots decode now.
  storage.SetString("levels", "3");
  ASSERT_TRUE(storage.Save(true));
  EXPECT_FALSE(store.HasKey("_secured__SetAside_3"));
}

TEST_F(KeptSaveTest, ASaveThatCannotKeepTheDamagedTextAsideDoesNotReplaceIt) {
  const SecureStorageSettings settings = WithKeys(TestKeys());
  SaveTwice(settings);
  store.strings[kBase] = Damaged(store.strings[kBase]);
  const std::string slot1 = store.strings[kSlot1] = Damaged(store.strings[kSlot1]);
  SecureStorage storage(settings, store);
  storage.Initialize();
  storage.SetString("levels", "1");
  // With string writes refused, the copy cannot be kept, so Save() has to report failure and leave
  // slot 1's text in place until a later try succeeds.
  store.failSetString = true;
  LogCapture log;
  EXPECT_FALSE(storage.Save(true));
  EXPECT_TRUE(storage.LastSaveFailed());
  EXPECT_EQ(log.Errors("it is not overwritten"), 1);
  EXPECT_EQ(store.strings[kSlot1], slot1);
  store.failSetString = false;
  ASSERT_TRUE(storage.Save(true));
  EXPECT_FALSE(storage.LastSaveFailed());
  EXPECT_EQ(store.strings[kAside1], slot1);
}

TEST_F(KeptSaveTest, AnImportOverADamagedSlotKeepsItsText) {
  const SecureStorageSettings settings = WithKeys(TestKeys());
  SaveTwice(settings);
  // Taken before the damage, so it still decodes to "8"; with both slots damaged, that value can
  // only come from the import.
  const std::string exported = store.strings[kBase];
  const std::string slot0 = store.strings[kBase] = Damaged(store.strings[kBase]);
  store.strings[kSlot1] = Damaged(store.strings[kSlot1]);
  SaveGameManagerSettings managerSettings;
  managerSettings.secure = settings;
  SaveGameManager manager(managerSettings, store, [] { return 0.0f; });
  manager.CreateOrLoadSaveData(false);
  ASSERT_TRUE(manager.ImportSaveData(exported));
  EXPECT_EQ(manager.Secure().GetString("levels", ""), "8");
  // The first kept text is slot 0's: the import replaces slot 0, where an ordinary save at this
  // point would go to slot 1.
  EXPECT_EQ(store.strings[kAside1], slot0);
}

TEST_F(KeptSaveTest, AFallbackPastADamagedSlotKeepsItsTextToo) {
  const SecureStorageSettings settings = WithKeys(TestKeys());
  SaveTwice(settings);
  const std::string slot0 = store.strings[kBase] = Damaged(store.strings[kBase]);
  SecureStorage storage(settings, store);
  storage.Initialize();
  // Slot 0 is current but damaged, so the load falls back to the older "7" in slot 1. A save was
  // found, so this does not count as starting over.
  EXPECT_EQ(storage.GetString("levels", ""), "7");
  EXPECT_FALSE(storage.StartedOverUndecodableSave());
  storage.SetString("levels", "9");
  ASSERT_TRUE(storage.Save(true));  // goes to slot 0, the damaged one
  EXPECT_EQ(store.strings[kAside1], slot0);
}

TEST_F(KeptSaveTest, AnUpdateThatChangesTheKeysLoadsWithTheEarlierOnesAndMigrates) {
  SaveTwice(WithKeys(TestKeys()));
  const SecureStorageSettings updated = WithKeys(OtherKeys(), {TestKeys()});
  {
    SecureStorage storage(updated, store);
    storage.Initialize();
    EXPECT_EQ(storage.GetString("levels", ""), "8");
    EXPECT_EQ(storage.LoadedKey(), kBase);
    EXPECT_TRUE(storage.HasChanged()) << "the next save writes it with the current keys";
    ASSERT_TRUE(storage.Save(true));
  }
  // The slot just written decodes with the new keys alone; the old one is left as it was.
  EXPECT_EQ(Levels(WithKeys(OtherKeys())), "8");
  // Slot 0 was loaded, so the migrated save went to slot 1, and slot 0 still holds the text
  // written with the earlier keys.
  EXPECT_EQ(store.ints[kLastSlot], 1);
  EXPECT_FALSE(store.HasKey(kAside1)) << "the replaced slot decoded with the earlier keys";
  // Earlier key texts are checked like the current ones.
  SecureStorageSettings bad = updated;
  bad.earlierKeys[0].key2 = " ";
  EXPECT_THROW((void)SecureStorage::CheckSettings(bad), std::runtime_error);
  // The key text was scrambled with another mask, so the pair does not fit. The error has to name
  // the entry's index and field, since there can be several earlier pairs.
  bad.earlierKeys[0] = {TestKeys().key1, "wrong mask"};
  try {
    (void)SecureStorage::CheckSettings(bad);
    // Without this, a check that accepts the bad pair would go unnoticed, since the expectation
    // sits in the catch block.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("earlierKeys[0].key1"), std::string::npos) << e.what();
  }
}

TEST_F(KeptSaveTest, AnUpdateWithNewKeysAloneLosesNothingAndTheRightKeysRecoverTheSave) {
  SaveTwice(WithKeys(TestKeys()));
  const std::string original0 = store.strings[kBase];
  const std::string original1 = store.strings[kSlot1];
  {
    // The update forgot the old keys: the player starts empty and plays on.
    SecureStorage storage(WithKeys(OtherKeys()), store);
    storage.Initialize();
    EXPECT_TRUE(storage.StartedOverUndecodableSave());
    // The save of "1" replaces slot 1 and that of "2" replaces slot 0, so "7" is kept under number
    // 1 and "8" under number 2.
    for (const char* levels : {"1", "2"}) {
      storage.SetString("levels", levels);
      ASSERT_TRUE(storage.Save(true));
    }
  }
  EXPECT_EQ(store.strings[kAside1], original1);
  EXPECT_EQ(store.strings[kAside2], original0);

  // Going back to the old keys: the slots are the update's now, the kept texts are the player's.
  LogCapture log;
  const SecureStorageSettings original = WithKeys(TestKeys());
  {
    SecureStorage storage(original, store);
    storage.Initialize();
    EXPECT_EQ(storage.GetString("levels", ""), "8") << "the newest kept text first";
    EXPECT_EQ(storage.LoadedKey(), kAside2);
    EXPECT_EQ(log.Errors("recovered the save kept aside under '_secured__SetAside_2'"), 1);
    // A recovered save counts as changed so that the next Save() puts it back into a slot; until
    // then the kept text is the only copy of "8".
    ASSERT_TRUE(storage.HasChanged());
    ASSERT_TRUE(storage.Save(true));
  }
  EXPECT_FALSE(store.HasKey(kAside2)) << "a slot holds it again";
  EXPECT_EQ(Levels(original), "8");
  // The update's saves are kept in their turn.
  EXPECT_TRUE(store.HasKey("_secured__SetAside_3"));
}

TEST_F(KeptSaveTest, TheReasonSaysWhatIsWrongWithAText) {
  const SecureStorageSettings settings = WithKeys(TestKeys());
  SaveTwice(settings);
  SecureStorage storage(settings, store);
  storage.Initialize();
  const AesCipher* cipher = storage.Cipher();
  const std::string good = store.strings[kBase];
  SecureStorage other(WithKeys(OtherKeys()), store);
  other.Initialize();
  // Each reason is a part of the expected message, and an empty one means the text decodes. The
  // last row is written uncompressed but checked as compressed, so it fails at inflating.
  const struct {
    std::string text;
    const AesCipher* cipher;
    std::size_t maxBytes;
    const char* reason;
  } cases[] = {
      {good, cipher, 1 << 20, ""},
      {"not Base64!", cipher, 1 << 20, "is not Base64"},
      {good, other.Cipher(), 1 << 20, "does not decode with the configured keys"},
      {Damaged(good), cipher, 1 << 20, "its compressed data is damaged"},
      {SecureStorage::SerializeData(StringDictionary{}, false, cipher), cipher, 1 << 20,
       "compressed data is damaged"},
  };
  for (const auto& c : cases) {
    const std::string why = SecureStorage::WhyUndecodable(c.text, true, c.cipher, c.maxBytes);
    // The empty reason needs an exact comparison, because find("") succeeds in any string and
    // would let an unexpected message pass.
    if (*c.reason == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
  // A text that decodes with the keys but inflates past the cap says so.
  StringDictionary large;
  // 3 << 20 is 3145728 characters, so the inflated size, with the little the format adds, starts
  // with the digits 31 and is well over the cap of 1 << 20 = 1048576.
  large.Set("filler", std::string(3 << 20, 'x'));
  const std::string big = SecureStorage::SerializeData(large, true, cipher);
  const std::string why = SecureStorage::WhyUndecodable(big, true, cipher, 1 << 20);
  EXPECT_NE(why.find("inflates to 31"), std::string::npos) << why;
  EXPECT_NE(why.find("more than the 1048576"), std::string::npos) << why;
}

}  // namespace
}  // namespace velmora
