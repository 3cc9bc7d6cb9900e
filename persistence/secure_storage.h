#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/aes_encryption.h"
#include "persistence/base_save_controller.h"
#include "persistence/preference_store.h"
#include "persistence/serializable_dictionary.h"
#include "persistence/zip_utility.h"

namespace velmora {

// One pair of key texts, in the form of SecureStorageSettings::key1 and key2.
struct StorageKeyTexts {
  std::string key1;
  std::string key2;
};

// Edited configuration of the secure storage (part of the Core asset).
struct SecureStorageSettings {
  // Base64 of the scrambled key material; required when `encrypted`.
  std::string key1;
  // The mask text applied over `key1`; required when `encrypted`. No default is built in: the key
  // texts are configuration of the Core asset.
  std::string key2;
  // Key texts that saves were written with before key1/key2, newest first. A game update that
  // changes the keys lists the old pair here: a slot that only decodes with one of them is
  // loaded, and the next save writes it with key1/key2.
  std::vector<StorageKeyTexts> earlierKeys;
  bool compressed = true;   // GZip the XML before encryption
  bool encrypted = true;    // AES-CBC with the key from key1/key2
  bool saveOnQuit = true;   // OnShutdown saves pending changes
  int32_t backupSlots = 1;  // slots besides slot 0; 0 to SecureStorage::kMaxBackupSlots
  // The largest save XML read back or written, in bytes (1 KiB to 512 MiB). A save of this game
  // is a few kilobytes; 16 MiB leaves a thousandfold room and still inflates in milliseconds,
  // while a hostile slot text can no longer cost every start seconds and gigabytes.
  int32_t maxSaveBytes = 16 << 20;
  std::string preferenceKey = "_secured_";
  // Not content: where these settings were edited, for configuration errors to name (the Core
  // puts its asset's path here).
  std::string origin = "the secure storage settings";
};

// The whole save game as one in-memory text-to-text dictionary, stored in the preference storage as
// Base64(AES(GZip(XML))) in rotating slots: slot 0 under `preferenceKey`, slot n under
// `preferenceKey` + "_" + n, and the slot written last under `preferenceKey` + "_LastSlot".
// A save goes to the slot after the one loaded, so the loaded save survives until the next save has
// been written and recorded. Log category "Save". Main thread only. The preference store must
// outlive the storage.
//
// A slot text that does not decode is never lost: the save that would replace it first keeps it
// aside under `preferenceKey` + "_SetAside_" + n (n from 1, the count under `preferenceKey` +
// "_SetAsideCount"), in the same commit. When no slot decodes, a load tries those kept texts
// (newest first) before it starts empty, so a later run with the right keys (or the old keys
// listed in `earlierKeys`) gets the save back.
class SecureStorage : public BaseSaveController {
 public:
  static constexpr std::string_view kLogCategory = "Save";
  static constexpr std::string_view kLastSlotSuffix = "_LastSlot";
  static constexpr std::string_view kSetAsideSuffix = "_SetAside_";
  static constexpr std::string_view kSetAsideCountSuffix = "_SetAsideCount";
  // Kept-aside texts are never dropped; past this many a save refuses to replace another
  // undecodable slot rather than lose it.
  static constexpr int32_t kMaxSetAside = 1000;
  // Every slot is a whole copy of the save; more than this many is a configuration mistake.
  static constexpr int32_t kMaxBackupSlots = 1000;

  SecureStorage(SecureStorageSettings settings, IPreferenceStore& preferences);
  SecureStorage(const SecureStorage&) = delete;
  SecureStorage& operator=(const SecureStorage&) = delete;

  // Sets up the cipher (when `encrypted`) and loads. Throws std::runtime_error when a key text is
  // missing or the key texts do not give a usable key and IV (the message names `origin` and the
  // fields), and std::invalid_argument when `key1` is not Base64 or `backupSlots` or
  // `maxSaveBytes` is out of range; the storage then stays unloaded. Storing without encryption
  // because of one wrong character in a key text would silently turn the protection off.
  void Initialize() override;

  // The configuration checks of Initialize without loading: throws as Initialize does, and
  // returns the key store when `encrypted` (none otherwise).
  [[nodiscard]] static std::optional<AESEncryption> CheckSettings(
      const SecureStorageSettings& settings);

  // Re-reads the current slot, with key1/key2 and then each of `earlierKeys`. When its text is
  // present but cannot be decoded, or the recorded slot number names no slot, the newest other
  // slot that decodes is loaded instead (and logged); when none does, the newest kept-aside text
  // that decodes; failing that, or when the slot is empty, the dictionary starts empty. A save
  // read with earlier keys or from a kept-aside text counts as changed, so that the next save
  // writes it with the current keys. Only reads the preference store. The cipher stays as set up.
  void Load();

  // Writes the dictionary when it changed since the last save: to the next slot when `useBackup`,
  // else to slot 0, then records that slot. A target slot whose text did not decode at the load is
  // kept aside first, in the same commit. Returns true only when everything was flushed; on any
  // failure the changes stay marked so that the next save tries again, and LastSaveFailed() is
  // true until a save goes through.
  [[nodiscard]] bool Save(bool useBackup) override;
  // Whether the last save that had something to write failed (serialisation or the store).
  [[nodiscard]] bool LastSaveFailed() const { return lastSaveFailed_; }

  // Writes `text` (a stored text) to the current slot and flushes, keeping an undecodable text
  // there aside first; false when the store refused. The loaded dictionary does not change: a
  // Load reads the text.
  [[nodiscard]] bool ReplaceCurrentSlot(std::string_view text);

  // Deletes the current slot's entry and empties the loaded dictionary. Other slots stay.
  void ClearSave();

  // Saves pending changes when `saveOnQuit`, then drops the loaded data.
  void OnShutdown();

  // Loaded dictionary access; these throw std::logic_error on an unloaded storage.
  [[nodiscard]] int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
  [[nodiscard]] std::string GetString(std::string_view key,
                                      std::string_view defaultValue) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetString(std::string_view key, std::string value) override;

  [[nodiscard]] bool IsInitialized() const { return data_.has_value(); }
  [[nodiscard]] bool HasChanged() const { return hasChanged_; }
  // The preference key of the current slot: the slot the loaded data came from, or the recorded
  // slot when nothing is loaded.
  [[nodiscard]] std::string PreferenceKey() const;
  // The loaded dictionary, or nullptr.
  [[nodiscard]] const StringDictionary* Data() const { return data_ ? &*data_ : nullptr; }
  // The cipher in use, or nullptr (not encrypted, or the key failed to load).
  [[nodiscard]] const AesCipher* Cipher() const;
  [[nodiscard]] const SecureStorageSettings& Settings() const { return settings_; }
  [[nodiscard]] IPreferenceStore& Preferences() const { return preferences_; }

  // Why `data` gives no dictionary, as "it ..." would go on: not Base64, not decrypting with the
  // keys, damaged compressed data, inflating past the limits, or no dictionary inside. For error
  // lines; empty when it does decode.
  [[nodiscard]] static std::string WhyUndecodable(
      std::string_view data, bool compressed, const AesCipher* encryption,
      std::size_t maxBytes = ZipUtility::kMaxUnzippedBytes);
  // Base64 -> decrypt -> decompress -> XML dictionary; nullopt for an empty or undecodable text,
  // and for one whose XML would pass `maxBytes` or the inflation ratio (ZipUtility).
  [[nodiscard]] static std::optional<StringDictionary> DeserializeData(
      std::string_view data, bool compressed, const AesCipher* encryption,
      std::size_t maxBytes = ZipUtility::kMaxUnzippedBytes);
  // The stored text of `data` (empty when serialisation failed).
  [[nodiscard]] static std::string SerializeData(const StringDictionary& data, bool compressed,
                                                 const AesCipher* encryption);

  // The slot the last Load read (or, when none decoded, the recorded one it started empty on).
  [[nodiscard]] int32_t LoadedSlot() const { return loadedSlot_; }
  // The preference key the loaded dictionary came from: a slot's, a kept-aside text's, or empty
  // when the last Load started empty.
  [[nodiscard]] const std::string& LoadedKey() const { return loadedKey_; }
  // The cipher the loaded dictionary decoded with (the current one, or one of `earlierKeys`).
  [[nodiscard]] const AesCipher* LoadedCipher() const { return loadedCipher_; }
  // True when the last Load found save texts but none that decodes, and started empty: what a
  // game tells its player (the texts are kept, see above).
  [[nodiscard]] bool StartedOverUndecodableSave() const { return startedOverUndecodable_; }
  // The game told the player (once a run is enough; the next Load asks again).
  void AcknowledgeStartedOver() { startedOverAcknowledged_ = true; }
  [[nodiscard]] bool StartedOverAcknowledged() const { return startedOverAcknowledged_; }
  // The preference keys of the texts kept aside so far (none of them decoded when kept).
  [[nodiscard]] std::vector<std::string> SetAsideKeys() const;
  [[nodiscard]] std::string SetAsideKey(int32_t n) const;
  // The slots the last Load passed over on its way to the one it read, in the order it tried
  // them, each with the reason; the read slot itself is among them when no slot decoded.
  struct SkippedSlot {
    int32_t slot;
    std::string reason;
  };
  [[nodiscard]] const std::vector<SkippedSlot>& SkippedSlots() const { return skipped_; }

  // Slot arithmetic over the base key.
  [[nodiscard]] int32_t CurrentSlot() const;
  [[nodiscard]] int32_t NextSlot(int32_t after) const;
  [[nodiscard]] std::string SlotKey(int32_t slot) const;
  // settings().maxSaveBytes as a size.
  [[nodiscard]] std::size_t MaxSaveBytes() const;

 private:
  // The preference entry that records the slot written last.
  [[nodiscard]] std::string LastSlotKey() const;
  [[nodiscard]] std::string SetAsideCountKey() const;
  // Decodes with key1/key2, then with each of `earlierKeys`; records the cipher that worked.
  [[nodiscard]] std::optional<StringDictionary> DecodeWithAnyKeys(std::string_view text,
                                                                  const AesCipher*& used) const;
  // Takes `text` as the loaded save when it decodes; `key` is where it came from.
  bool Adopt(const std::string& key, std::string_view text);
  // Keeps the text of `slot` aside unless an identical text already is. False when the store
  // refused the write (the slot must then not be overwritten).
  [[nodiscard]] bool SetAside(int32_t slot);
  StringDictionary& LoadedData(const char* operation);
  const StringDictionary& LoadedData(const char* operation) const;

  SecureStorageSettings settings_;
  IPreferenceStore& preferences_;
  std::optional<AESEncryption> keystore_;
  std::vector<AESEncryption> earlierKeystores_;
  std::optional<StringDictionary> data_;
  int32_t loadedSlot_ = 0;
  std::string loadedKey_;
  const AesCipher* loadedCipher_ = nullptr;
  std::vector<SkippedSlot> skipped_;
  // Slots whose present text did not decode at the last load: a save keeps them aside first.
  std::vector<int32_t> undecodable_;
  // The kept-aside text the save was recovered from: it goes once a save holds it again.
  std::string recoveredFrom_;
  bool startedOverAcknowledged_ = false;
  bool startedOverUndecodable_ = false;
  bool hasChanged_ = false;
  bool lastSaveFailed_ = false;
};

}  // namespace velmora
