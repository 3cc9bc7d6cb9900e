// Loading stored save text and converting legacy JSON must never crash or throw, whatever the
// bytes: the first input byte picks the layer the rest is fed to, so that every stage of the load
// pipeline sees hostile input (the outer layers would otherwise reject almost everything).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "persistence/core_save_upgrade_4_0_0.h"
#include "persistence/json_storage.h"
#include "persistence/save_data_wrapper_xml.h"
#include "persistence/save_game_manager.h"
#include "persistence/serialization_utility.h"
#include "persistence/zip_utility.h"
#include "tests/persistence/fake_preference_store.h"

namespace {

using namespace velmora;

using MemoryStore = testing::FakePreferenceStore;

const AesCipher& Cipher() {
  static const AesCipher cipher = [] {
    AesCipher c;
    c.key.assign(16, 0x5A);
    return c;
  }();
  return cipher;
}

SecureStorageSettings Settings() {
  SecureStorageSettings settings;
  settings.key2 = "FuzzMask";
  settings.key1 = AESEncryption::ScrambleKeyText(Cipher(), settings.key2);
  return settings;
}

// Loads a dictionary the way the game does, then opens every block as an envelope.
void LoadStoredText(const std::string& text) {
  MemoryStore store;
  store.strings["_secured_"] = text;
  store.strings["_secured__1"] = text.substr(0, text.size() / 2);
  SecureStorage storage(Settings(), store);
  storage.Initialize();
  for (const auto& [key, value] : *storage.Data()) {
    (void)storage.GetObject<SaveDataWrapper>(key, std::nullopt);
    (void)storage.GetInt(key, 0);
  }
}

std::string Wrap(std::vector<uint8_t> bytes, bool compress) {
  if (compress) ZipUtility::ZipStream(bytes, 2048);
  return SerializationUtility::ToStringBase64(AESEncryption::Encrypt(bytes, Cipher()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 6;
  const std::vector<uint8_t> rest(data + 1, data + size);
  const std::string text(rest.begin(), rest.end());
  switch (mode) {
    case 0:  // a stored slot text as it is
      LoadStoredText(text);
      break;
    case 1:  // the decrypted bytes: GZip, damaged or not
      LoadStoredText(SerializationUtility::ToStringBase64(AESEncryption::Encrypt(rest, Cipher())));
      break;
    case 2:  // the dictionary XML
      LoadStoredText(Wrap(rest, true));
      break;
    case 3: {  // an envelope's XML inside a well-formed dictionary
      StringDictionary dictionary;
      dictionary.Set("Block", SerializationUtility::ToStringBase64(rest));
      LoadStoredText(SecureStorage::SerializeData(dictionary, true, &Cipher()));
      break;
    }
    case 4: {  // the legacy JSON, through the whole migration
      MemoryStore store;
      store.strings["_SaveKey_"] = text;
      SaveGameManagerSettings settings;
      settings.secure = Settings();
      SaveGameManager manager(settings, store, [] { return 0.0f; });
      CoreSaveUpgrade_4_0_0 upgrade;
      upgrade.OnInitialize(manager);
      break;
    }
    default:  // the JSON layers on their own
      if (auto legacy = JSONStorage::DeserializeStringDictionary(text)) {
        (void)JSONStorage::ConvertToWrapperDictionary(*legacy);
      }
      break;
  }
  return 0;
}
