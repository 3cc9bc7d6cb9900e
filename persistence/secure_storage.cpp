#include "persistence/secure_storage.h"

#include <algorithm>
#include <stdexcept>

#include "core/log/dev_log.h"
#include "persistence/number_text.h"

namespace velmora {
namespace {

constexpr const char* kMissingKeyMessage =
    "Game Specific encryption key required, for each project open the Core asset and hit the "
    "AppKey "
    "button, save the generated key, then never touch it again!";

constexpr const char* kUndecodable =
    "does not decode with the configured keys (damaged, or written with other keys)";

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// Throws std::invalid_argument when key1 is not Base64, std::runtime_error when the texts give no
// usable key and IV.
AESEncryption LoadKeyTexts(const StorageKeyTexts& keys, const std::string& origin,
                           const std::string& fields) {
  AESEncryption keystore;
  if (!keystore.LoadData(keys.key1, keys.key2)) {  // throws on bad Base64
    throw std::runtime_error(
        "Encryption is on, but " + fields + " of " + origin +
        " do not give an AES key of 16, 24 or 32 bytes and an IV of 16 bytes (a wrong "
        "character in either text?). Generate them with velmora-save keygen.");
  }
  return keystore;
}

}  // namespace

SecureStorage::SecureStorage(SecureStorageSettings settings, IPreferenceStore& preferences)
    : settings_(std::move(settings)), preferences_(preferences) {}

std::optional<AESEncryption> SecureStorage::CheckSettings(const SecureStorageSettings& settings) {
  if (settings.backupSlots < 0 || settings.backupSlots > kMaxBackupSlots) {
    throw std::invalid_argument("backupSlots of " + settings.origin + " must be from 0 to " +
                                std::to_string(kMaxBackupSlots) + ", not " +
                                std::to_string(settings.backupSlots));
  }
  if (settings.maxSaveBytes < 1024 ||
      static_cast<std::size_t>(settings.maxSaveBytes) > ZipUtility::kMaxUnzippedBytes) {
    throw std::invalid_argument("maxSaveBytes of " + settings.origin + " must be from 1024 to " +
                                std::to_string(ZipUtility::kMaxUnzippedBytes) + ", not " +
                                std::to_string(settings.maxSaveBytes));
  }
  if (settings.encrypted) {
    if (IsBlank(settings.key1) || IsBlank(settings.key2))
      throw std::runtime_error(kMissingKeyMessage);
    for (std::size_t i = 0; i < settings.earlierKeys.size(); ++i) {
      const StorageKeyTexts& earlier = settings.earlierKeys[i];
      const std::string field = "earlierKeys[" + std::to_string(i) + "]";
      if (IsBlank(earlier.key1) || IsBlank(earlier.key2)) {
        throw std::runtime_error(field + " of " + settings.origin + " needs both key1 and key2");
      }
      (void)LoadKeyTexts(earlier, settings.origin, field + ".key1 and " + field + ".key2");
    }
    return LoadKeyTexts({settings.key1, settings.key2}, settings.origin, "key1 and key2");
  }
  return std::nullopt;
}

void SecureStorage::Initialize() {
  data_.reset();
  keystore_.reset();
  earlierKeystores_.clear();
  keystore_ = CheckSettings(settings_);  // throws: the storage stays unloaded
  if (settings_.encrypted) {
    for (const StorageKeyTexts& earlier : settings_.earlierKeys)
      earlierKeystores_.push_back(LoadKeyTexts(earlier, settings_.origin, "earlierKeys"));
  }
  Load();
}

const AesCipher* SecureStorage::Cipher() const {
  return settings_.encrypted && keystore_ ? keystore_->Cipher() : nullptr;
}

void SecureStorage::Load() {
  // Without its cipher an encrypted storage would read nothing and then write its next save without
  // encryption: a load before the set-up does the set-up.
  if (settings_.encrypted && !keystore_) return Initialize();
  data_.reset();
  skipped_.clear();
  undecodable_.clear();
  recoveredFrom_.clear();
  loadedKey_.clear();
  loadedCipher_ = nullptr;
  startedOverUndecodable_ = false;
  startedOverAcknowledged_ = false;
  const int32_t recorded = CurrentSlot();
  const bool slotExists = recorded >= 0 && recorded <= settings_.backupSlots;
  // A recorded number that names no slot is damage, like an undecodable text: with no slot to
  // read it must not become an empty save that the pause and quit saves write over every slot.
  // The ring walk then starts at slot 0, the newest slot once every slot has been written.
  const int32_t current = slotExists ? recorded : 0;
  loadedSlot_ = current;
  // A slot that is present but does not decode: noted, so that no save writes over it before it
  // is kept aside.
  auto tryLoad = [&](int32_t slot, const std::string& text) {
    if (Adopt(SlotKey(slot), text)) return true;
    skipped_.push_back(
        {slot, WhyUndecodable(text, settings_.compressed, Cipher(), MaxSaveBytes())});
    undecodable_.push_back(slot);
    return false;
  };
  if (slotExists) {
    const std::string text = preferences_.GetString(SlotKey(current));
    if (text.empty()) {
      data_.emplace();
      return;
    }
    if (tryLoad(current, text)) return;
  } else {
    skipped_.push_back(
        {recorded, "is recorded as the slot written last, but there is no such slot"});
  }

  // A damaged current slot must not turn into an empty save that the next save writes over the
  // backups: fall back to the newest slot that still decodes.
  const std::string what =
      slotExists ? "Save slot '" + SlotKey(current) + "' could not be decoded"
                 : "The recorded save slot " + std::to_string(recorded) + " does not exist";
  const int32_t slots = settings_.backupSlots + 1;
  for (int32_t back = slotExists ? 1 : 0; back < slots; ++back) {
    const int32_t slot = ((current - back) % slots + slots) % slots;
    const std::string backup = preferences_.GetString(SlotKey(slot));
    if (backup.empty()) {
      skipped_.push_back({slot, "is empty"});
      continue;
    }
    if (tryLoad(slot, backup)) {
      loadedSlot_ = slot;
      DevLog::LogError(kLogCategory, what + "; loaded the slot '" + SlotKey(slot) + "' instead");
      return;
    }
  }
  // Texts kept aside by earlier runs, newest first: this run may have the keys they need.
  const std::vector<std::string> kept = SetAsideKeys();
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    if (Adopt(*it, preferences_.GetString(*it))) {
      recoveredFrom_ = *it;
      hasChanged_ = true;
      DevLog::LogError(kLogCategory, what +
                                         " and no other slot could; recovered the save kept "
                                         "aside under '" +
                                         *it + "'");
      return;
    }
  }
  startedOverUndecodable_ = !undecodable_.empty();
  DevLog::LogError(
      kLogCategory,
      what + " and no other slot could; starting with an empty save. " +
          (undecodable_.empty() ? std::string("No slot text is lost.")
                                : "The undecodable texts are kept: a save that replaces one first "
                                  "puts it aside under '" +
                                      settings_.preferenceKey + std::string(kSetAsideSuffix) +
                                      "<n>', and a run with the keys it was written with (listed "
                                      "in earlierKeys after an update) recovers it."));
  data_.emplace();
}

bool SecureStorage::Adopt(const std::string& key, std::string_view text) {
  const AesCipher* used = nullptr;
  data_ = DecodeWithAnyKeys(text, used);
  if (!data_) return false;
  loadedKey_ = key;
  loadedCipher_ = used;
  if (used != Cipher()) {
    // Written before a change of keys: the next save writes it with the current ones.
    hasChanged_ = true;
    DevLog::LogWarning(kLogCategory, "The save under '" + key +
                                         "' was written with earlier keys; the next save writes "
                                         "it with key1/key2");
  }
  return true;
}

std::optional<StringDictionary> SecureStorage::DecodeWithAnyKeys(std::string_view text,
                                                                 const AesCipher*& used) const {
  used = Cipher();
  std::optional<StringDictionary> decoded =
      DeserializeData(text, settings_.compressed, used, MaxSaveBytes());
  for (std::size_t i = 0; !decoded && i < earlierKeystores_.size(); ++i) {
    used = earlierKeystores_[i].Cipher();
    decoded = DeserializeData(text, settings_.compressed, used, MaxSaveBytes());
  }
  return decoded;
}

std::string SecureStorage::WhyUndecodable(std::string_view data, bool compressed,
                                          const AesCipher* encryption, std::size_t maxBytes) {
  if (data.empty()) return "is empty";
  std::optional<std::vector<uint8_t>> bytes = SerializationUtility::FromStringBase64(data);
  if (!bytes) return "is not Base64 text (damaged)";
  if (encryption != nullptr) {
    bytes = AESEncryption::Decrypt(*bytes, encryption);
    if (!bytes) return kUndecodable;
  }
  if (compressed) {
    const std::size_t limit = ZipUtility::InflationLimit(bytes->size(), maxBytes);
    const std::optional<std::size_t> size =
        ZipUtility::InflatedSize(*bytes, ZipUtility::kMaxUnzippedBytes);
    if (!size) {
      return encryption ? "decrypts with the configured keys, but its compressed data is damaged"
                        : "is not GZip data, or is damaged";
    }
    if (*size > limit) {
      return "inflates to " +
             (*size > ZipUtility::kMaxUnzippedBytes ? "more than " + std::to_string(*size - 1)
                                                    : std::to_string(*size)) +
             " bytes, more than the " + std::to_string(limit) +
             " a save of its size may (maxSaveBytes " + std::to_string(maxBytes) + ", at most " +
             std::to_string(ZipUtility::kMaxInflationRatio) + " times its compressed size)";
    }
  }
  if (DeserializeData(data, compressed, encryption, maxBytes)) return {};
  return "decodes, but holds no save dictionary";
}

std::optional<StringDictionary> SecureStorage::DeserializeData(std::string_view data,
                                                               bool compressed,
                                                               const AesCipher* encryption,
                                                               std::size_t maxBytes) {
  if (data.empty()) return std::nullopt;
  try {
    return SerializationUtility::DeserializeFromBase64<StringDictionary>(
        data, std::nullopt, compressed, encryption, maxBytes);
  } catch (const std::exception& e) {
    DevLog::LogError(kLogCategory, std::string("DeserializeData error: ") + e.what());
    return std::nullopt;
  }
}

std::string SecureStorage::SerializeData(const StringDictionary& data, bool compressed,
                                         const AesCipher* encryption) {
  return SerializationUtility::ToStringBase64(
      SerializationUtility::SerializeToByteArray(data, compressed, encryption));
}

bool SecureStorage::Save(bool useBackup) {
  if (!data_ || !hasChanged_) return false;
  lastSaveFailed_ = true;  // until the save is recorded
  // The changes stay marked until the save is recorded, so that a failed save is tried again.
  const std::string text = SerializeData(*data_, settings_.compressed, Cipher());
  if (IsBlank(text)) {
    DevLog::LogError(kLogCategory, "Save skipped due to previous error");
    return false;
  }
  // A save that the next load would refuse as too large must not replace one it accepts. Only a
  // text long enough to possibly inflate past the floor needs the check (real saves never do).
  if (settings_.compressed &&
      text.size() / 4 * 3 * 1032 > std::min(ZipUtility::kInflationFloor, MaxSaveBytes()) &&
      !DeserializeData(text, settings_.compressed, Cipher(), MaxSaveBytes())) {
    DevLog::LogError(kLogCategory, "Save skipped: it is larger than maxSaveBytes (" +
                                       std::to_string(settings_.maxSaveBytes) +
                                       ") or compresses past what a load accepts");
    return false;
  }
  const int32_t target = useBackup ? NextSlot(loadedSlot_) : 0;
  const std::string slotKey = SlotKey(target);
  const bool keepsAside =
      std::find(undecodable_.begin(), undecodable_.end(), target) != undecodable_.end();
  try {
    if (keepsAside && !SetAside(target)) {
      DevLog::LogError(kLogCategory, "Save skipped: the slot '" + slotKey +
                                         "' holds a save that does not decode, and it could not "
                                         "be kept aside; it is not overwritten");
      return false;
    }
    // The recovered text is in the slot once this save is recorded (same commit).
    if (!recoveredFrom_.empty() && !preferences_.DeleteKey(recoveredFrom_)) {
      DevLog::LogError(kLogCategory, "Could not remove the kept-aside save '" + recoveredFrom_ +
                                         "' that this save holds again");
    }
    if (!preferences_.SetString(slotKey, text)) {
      DevLog::LogError(kLogCategory, "Could not write the save slot '" + slotKey + "'");
      return false;
    }
    // The slot and the record of it go in one commit: one sync instead of two, and no moment at
    // which the store holds a new slot that the record does not name yet (or the reverse).
    const int32_t recorded = CurrentSlot();
    if (!preferences_.SetInt(LastSlotKey(), target) || !preferences_.Flush()) {
      // The record goes back to the previous save, so that a load before the next save finds
      // the complete one and not the slot whose commit failed.
      (void)preferences_.SetInt(LastSlotKey(), recorded);
      DevLog::LogError(kLogCategory, "Could not record the save slot '" + slotKey + "'");
      return false;
    }
  } catch (const std::exception& e) {
    DevLog::LogException(kLogCategory, e);
    return false;
  }
  if (keepsAside) std::erase(undecodable_, target);
  recoveredFrom_.clear();
  loadedSlot_ = target;
  loadedKey_ = slotKey;
  loadedCipher_ = Cipher();
  hasChanged_ = false;
  lastSaveFailed_ = false;
  return true;
}

bool SecureStorage::ReplaceCurrentSlot(std::string_view text) {
  const int32_t slot = data_ ? loadedSlot_ : CurrentSlot();
  const bool undecodable =
      std::find(undecodable_.begin(), undecodable_.end(), slot) != undecodable_.end();
  if (undecodable && !SetAside(slot)) return false;
  if (!preferences_.SetString(SlotKey(slot), text) || !preferences_.Flush()) return false;
  if (undecodable) std::erase(undecodable_, slot);
  return true;
}

bool SecureStorage::SetAside(int32_t slot) {
  const std::string text = preferences_.GetString(SlotKey(slot));
  // Empty, or already replaced by a save whose commit failed: nothing to keep.
  if (const AesCipher* used = nullptr; text.empty() || DecodeWithAnyKeys(text, used)) return true;
  const std::vector<std::string> kept = SetAsideKeys();
  for (const std::string& key : kept) {
    if (preferences_.GetString(key) == text) return true;
  }
  const int32_t count = std::max(preferences_.GetInt(SetAsideCountKey(), 0), 0);
  if (count >= kMaxSetAside) return false;
  const std::string key = SetAsideKey(count + 1);
  if (!preferences_.SetString(key, text) || !preferences_.SetInt(SetAsideCountKey(), count + 1))
    return false;
  DevLog::LogError(kLogCategory, "The save slot '" + SlotKey(slot) +
                                     "' does not decode; its text is kept aside under '" + key +
                                     "' before this save replaces it");
  return true;
}

std::vector<std::string> SecureStorage::SetAsideKeys() const {
  std::vector<std::string> keys;
  const int32_t count = preferences_.GetInt(SetAsideCountKey(), 0);
  for (int32_t n = 1; n <= std::min(count, kMaxSetAside); ++n) {
    std::string key = SetAsideKey(n);
    if (preferences_.HasKey(key)) keys.push_back(std::move(key));
  }
  return keys;
}

std::string SecureStorage::SetAsideKey(int32_t n) const {
  return settings_.preferenceKey + std::string(kSetAsideSuffix) + std::to_string(n);
}

std::string SecureStorage::SetAsideCountKey() const {
  return settings_.preferenceKey + std::string(kSetAsideCountSuffix);
}

void SecureStorage::ClearSave() {
  const int32_t recorded = CurrentSlot();
  const std::string key = PreferenceKey();
  bool deleted = preferences_.DeleteKey(key);
  // After a fallback the recorded slot is the damaged one; it goes too, or the next load would fall
  // back to an even older save.
  if (data_ && recorded != loadedSlot_)
    deleted = preferences_.DeleteKey(SlotKey(recorded)) && deleted;
  if (!deleted || !preferences_.Flush()) {
    DevLog::LogError(kLogCategory, "Could not delete the save slot '" + key + "'");
  }
  if (data_) {
    data_->Clear();
    hasChanged_ = false;
  }
}

void SecureStorage::OnShutdown() {
  if (data_ && settings_.saveOnQuit) (void)Save(/*useBackup=*/true);
  data_.reset();
  hasChanged_ = false;
}

int32_t SecureStorage::GetInt(std::string_view key, int32_t defaultValue) const {
  const std::string* text = LoadedData("GetInt").Find(std::string(key));
  if (text == nullptr) return defaultValue;
  return number_text::ParseInt32(*text).value_or(defaultValue);
}

std::string SecureStorage::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* text = LoadedData("GetString").Find(std::string(key));
  return text ? *text : std::string(defaultValue);
}

void SecureStorage::SetInt(std::string_view key, int32_t value) {
  LoadedData("SetInt").Set(std::string(key), std::to_string(value));
  hasChanged_ = true;
}

void SecureStorage::SetString(std::string_view key, std::string value) {
  LoadedData("SetString").Set(std::string(key), std::move(value));
  hasChanged_ = true;
}

std::string SecureStorage::PreferenceKey() const {
  return SlotKey(data_ ? loadedSlot_ : CurrentSlot());
}

int32_t SecureStorage::CurrentSlot() const {
  return preferences_.GetInt(LastSlotKey(), 0);
}

std::string SecureStorage::LastSlotKey() const {
  return settings_.preferenceKey + std::string(kLastSlotSuffix);
}

int32_t SecureStorage::NextSlot(int32_t after) const {
  // In 64 bits: neither the slot after INT32_MAX nor the count of INT32_MAX + 1 slots fits in 32.
  const std::int64_t slots = std::int64_t{settings_.backupSlots} + 1;
  const std::int64_t next = ((std::int64_t{after} + 1) % slots + slots) % slots;
  return static_cast<int32_t>(next);
}

std::size_t SecureStorage::MaxSaveBytes() const {
  return static_cast<std::size_t>(std::max(settings_.maxSaveBytes, 0));
}

std::string SecureStorage::SlotKey(int32_t slot) const {
  if (slot <= 0) return settings_.preferenceKey;
  return settings_.preferenceKey + "_" + std::to_string(slot);
}

StringDictionary& SecureStorage::LoadedData(const char* operation) {
  if (!data_)
    throw std::logic_error(std::string("SecureStorage.") + operation + " needs a loaded storage");
  return *data_;
}

const StringDictionary& SecureStorage::LoadedData(const char* operation) const {
  if (!data_)
    throw std::logic_error(std::string("SecureStorage.") + operation + " needs a loaded storage");
  return *data_;
}

}  // namespace velmora
