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
    AESEncryption keystore;
    if (!keystore.LoadData(settings.key1, settings.key2)) {  // throws on bad Base64
      throw std::runtime_error(
          "Encryption is on, but key1 and key2 of " + settings.origin +
          " do not give an AES key of 16, 24 or 32 bytes and an IV of 16 bytes (a wrong "
          "character in either text?). Generate them with velmora-save keygen.");
    }
    return keystore;
  }
  return std::nullopt;
}

void SecureStorage::Initialize() {
  data_.reset();
  keystore_.reset();
  keystore_ = CheckSettings(settings_);  // throws: the storage stays unloaded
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
  const int32_t recorded = CurrentSlot();
  const bool slotExists = recorded >= 0 && recorded <= settings_.backupSlots;
  // A recorded number that names no slot is damage, like an undecodable text: with no slot to
  // read it must not become an empty save that the pause and quit saves write over every slot.
  // The ring walk then starts at slot 0, the newest slot once every slot has been written.
  const int32_t current = slotExists ? recorded : 0;
  loadedSlot_ = current;
  const std::string text = preferences_.GetString(SlotKey(current));
  if (slotExists) {
    if (text.empty()) {
      data_.emplace();
      return;
    }
    data_ = DeserializeData(text, settings_.compressed, Cipher(), MaxSaveBytes());
    if (data_) return;
    skipped_.push_back({current, kUndecodable});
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
    data_ = DeserializeData(backup, settings_.compressed, Cipher(), MaxSaveBytes());
    if (!data_) skipped_.push_back({slot, kUndecodable});
    if (data_) {
      loadedSlot_ = slot;
      DevLog::LogError(kLogCategory, what + "; loaded the slot '" + SlotKey(slot) + "' instead");
      return;
    }
  }
  DevLog::LogError(kLogCategory, what + " and no other slot could; starting with an empty save");
  data_.emplace();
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
  try {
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
  loadedSlot_ = target;
  hasChanged_ = false;
  return true;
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
