/*
 * Gives the persistence tests a scripted save-data handler, a recorder for log lines and
 * ready-made key settings. The handler hands out the text a test put in it and notes the create,
 * load and reload calls it gets, so a test can steer a manager and then look at what it did. The
 * recorder listens to DevLog for its own lifetime. The settings derive from one fixed cipher, so
 * what one storage writes another can read.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devlog/dev_log.h"
#include "persistence/aes_encryption.h"
#include "persistence/save_data_handler.h"
#include "persistence/secure_storage.h"
#include "tests/persistence/fake_preference_store.h"

namespace velmora::testing {

// A save-data handler that records what the manager does to it.
class FakeHandler : public ISaveDataHandler {
 public:
  explicit FakeHandler(std::string key, int32_t version = 1)
      : key_(std::move(key)), version_(version) {}

  std::optional<std::string> content;  // what GetSaveData returns
  bool dirty = false;
  int created = 0;
  int getSaveDataCalls = 0;
  // Calls that bring no save are recorded too, as empty entries, so the size is the number of
  // calls.
  std::vector<std::optional<SaveDataWrapper>> loads;
  std::vector<std::optional<SaveDataWrapper>> reloads;

  std::string SaveDataKey() const override { return key_; }
  int32_t SaveDataVersion() const override { return version_; }
  bool IsDirtySaveData() const override { return dirty; }
  void SetIsDirtySaveData(bool value) override { dirty = value; }
  void CreateNewSaveData() override {
    ++created;
    content = "new:" + key_;
    dirty = true;
  }
  std::optional<std::string> GetSaveData() override {
    ++getSaveDataCalls;
    return content;
  }
  // When nothing was loaded, content stays as it was; a wrapper without data empties it. A load
  // clears the dirty flag, while a reload leaves it alone.
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
    loads.push_back(loaded);
    if (loaded) content = loaded->data;
    dirty = false;
  }
  void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
    reloads.push_back(loaded);
    if (loaded) content = loaded->data;
  }
  // Marks a change, as a service's record would.
  void Change(std::string text) {
    content = std::move(text);
    dirty = true;
  }

 private:
  std::string key_;
  int32_t version_;
};

// Collects every DevLog line (all severities, bare categories) while alive.
class LogCapture {
 public:
  struct Line {
    LogType severity;
    std::string category;
    std::string message;
  };
  LogCapture() {
    DevLog::SetLineObserver([this](LogType s, std::string_view c, std::string_view m) {
      lines.push_back({s, std::string(c), std::string(m)});
    });
  }
  // Clears the observer instead of putting back an earlier one, so keep one capture alive at a
  // time. The observer holds this object's address, which is why copying is deleted.
  ~LogCapture() { DevLog::SetLineObserver({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines of `severity` whose message contains `part`.
  [[nodiscard]] int Count(LogType severity, std::string_view part = {}) const {
    // An empty `part` is found in any message, so Errors() without an argument counts all error
    // lines.
    int n = 0;
    for (const Line& line : lines) {
      if (line.severity == severity && line.message.find(part) != std::string::npos) ++n;
    }
    return n;
  }
  [[nodiscard]] int Errors(std::string_view part = {}) const { return Count(LogType::Error, part); }

  std::vector<Line> lines;
};

// Test key material (never used by the game): a 16-byte key and IV, scrambled with a test mask.
inline AesCipher TestCipher() {
  AesCipher cipher;
  for (uint8_t i = 0; i < 16; ++i) cipher.key.push_back(static_cast<uint8_t>(0xA0 + i));
  for (uint8_t i = 0; i < 16; ++i) cipher.iv[i] = static_cast<uint8_t>(0x10 + 3 * i);
  return cipher;
}
inline constexpr std::string_view kTestMask = "TestMask42";

inline SecureStorageSettings TestStorageSettings() {
  SecureStorageSettings settings;
  settings.key1 = AESEncryption::ScrambleKeyText(TestCipher(), kTestMask);
  // This has to be the mask key1 was scrambled with, or the settings check rejects the pair.
  settings.key2 = std::string(kTestMask);
  return settings;
}

}  // namespace velmora::testing
