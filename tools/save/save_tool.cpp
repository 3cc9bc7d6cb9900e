#include "tools/save/save_tool.h"

#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/application.h"
#include "engine/instance_lock.h"
#include "engine/preferences.h"
#include "persistence/engine_preferences_adapter.h"
#include "persistence/save_game_manager.h"
#include "persistence/save_inspector.h"
#include "persistence/serialization_utility.h"
#include "platform/args/argument_parser.h"
#include "platform/storage/regular_files.h"

namespace velmora::save_tool {
namespace {

using Json = nlohmann::json;

// A failure that ends the command with one error line.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* kUsage =
    "usage: velmora-save [--data-dir DIR] [--core-asset FILE] raw|decode|encode|import FILE\n"
    "       velmora-save keygen [--mask WORD]";

// An empty member means "not given": RunCommand replaces an empty dataDir or coreAsset with its
// default, and KeyGen replaces an empty mask with a random one.
struct Options {
  std::filesystem::path dataDir;
  std::filesystem::path coreAsset;
  std::string command;
  std::string argument;
  std::string mask;
};

// Bad use: the line to print, and exit status 2 (a failure of the command itself is 1).
platform::Result<Options> Parse(const std::vector<std::string>& args, bool& help) {
  Options options;
  std::vector<std::string> words;
  platform::ArgumentParser parser;
  parser.Path("--data-dir", options.dataDir)
      .Path("--core-asset", options.coreAsset)
      .Text("--mask", options.mask)
      .Words(words);
  platform::Result<bool> parsed = parser.Parse(args);
  if (!parsed) return platform::Fail(parsed.error() + " (see --help)");
  help = parsed.value();
  if (help) return options;
  if (words.empty()) return platform::Fail("no command given (see --help)");
  options.command = words[0];
  const std::size_t arguments = options.command == "import" ? 1 : 0;
  if (words.size() > 1 + arguments)
    return platform::Fail("unexpected argument '" + words[1 + arguments] + "' (see --help)");
  if (arguments > 0 && words.size() < 2) return platform::Fail("import needs a FILE");
  if (arguments > 0) options.argument = words[1];
  return options;
}

// The Core asset shipped with the game, unless --core-asset names another.
std::filesystem::path DefaultCoreAsset() {
  const std::filesystem::path folder =
      std::filesystem::path(VELMORA_SOURCE_DIR) / "content/assets/core";
  // With an error code, a missing folder yields an end iterator instead of an exception, so
  // control reaches the error below, which names the folder.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream file(entry.path());
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // This is a text search, not a parse, and the first match in directory order wins;
    // LoadSettings does the real check for both keys.
    if (text.find("\"key1\"") != std::string::npos) return entry.path();
  }
  throw ToolError("no Core asset with storage keys found in " + folder.string() +
                  "; name one with --core-asset FILE");
}

// The secure storage settings are the object holding "key1" and "key2", wherever the asset nests
// it.
const Json* FindStorageSettings(const Json& json) {
  // Searches depth first and returns the first object that has both keys; one with a single key is
  // merely searched further. The result points into the given document and is valid only while
  // that lives.
  if (json.is_object()) {
    if (json.contains("key1") && json.contains("key2")) return &json;
    for (const auto& [name, member] : json.items()) {
      if (const Json* found = FindStorageSettings(member)) return found;
    }
  } else if (json.is_array()) {
    for (const Json& item : json) {
      if (const Json* found = FindStorageSettings(item)) return found;
    }
  }
  return nullptr;
}

SecureStorageSettings LoadSettings(const std::filesystem::path& coreAsset) {
  // Read as the game reads content: a FIFO named as the asset must not hold the tool in its open.
  constexpr std::size_t kMaxAssetBytes = std::size_t{4} << 20;
  const platform::Result<std::string> text =
      platform::ReadRegularFile(coreAsset, kMaxAssetBytes, platform::Links::Follow);
  if (!text)
    throw ToolError("cannot read the Core asset " + coreAsset.string() + ": " + text.error());
  Json json;
  try {
    json = Json::parse(text.value());
  } catch (const Json::exception& e) {
    throw ToolError("the Core asset " + coreAsset.string() + " is not JSON: " + e.what());
  }
  const Json* found = FindStorageSettings(json);
  if (found == nullptr)
    throw ToolError("the Core asset " + coreAsset.string() + " has no key1/key2");
  SecureStorageSettings settings;
  try {
    settings.key1 = found->value("key1", settings.key1);
    settings.key2 = found->value("key2", settings.key2);
    settings.compressed = found->value("compressed", settings.compressed);
    settings.encrypted = found->value("encrypted", settings.encrypted);
    settings.saveOnQuit = found->value("saveOnQuit", settings.saveOnQuit);
    settings.backupSlots = found->value("backupSlots", settings.backupSlots);
    settings.maxSaveBytes = found->value("maxSaveBytes", settings.maxSaveBytes);
    settings.preferenceKey = found->value("preferenceKey", settings.preferenceKey);
    if (const auto earlier = found->find("earlierKeys"); earlier != found->end()) {
      for (const Json& pair : *earlier)
        settings.earlierKeys.push_back({pair.value("key1", ""), pair.value("key2", "")});
    }
  } catch (const Json::exception& e) {
    throw ToolError("the storage settings in " + coreAsset.string() +
                    " are malformed: " + e.what());
  }
  return settings;
}

// With mayCreate false, a missing file is refused before Open is called, so a mistyped directory
// gives an error to raw and decode.
std::unique_ptr<engine::Preferences> OpenPreferences(const std::filesystem::path& dataDir,
                                                     bool mayCreate) {
  const std::filesystem::path file = PreferencesFile(dataDir);
  if (!mayCreate && !std::filesystem::exists(file)) {
    throw ToolError("no save game in " + dataDir.string() + " (" + file.string() + " is missing)");
  }
  auto preferences = engine::Preferences::Open(file);
  if (!preferences) throw ToolError("cannot open " + file.string() + ": " + preferences.error());
  return std::move(preferences).value();
}

// Reads to the end of the stream without a size limit, unlike ReadImportFile; encode uses it for
// standard input.
std::string ReadAll(std::istream& in) {
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of an import file. Only a regular file, and no more than a stored save can hold: a
// device or a pipe (/dev/zero) would otherwise be read for ever. The file is opened first and what
// was opened is looked at: a look by name before the open would let a file swapped for a FIFO in
// between hold the tool in its open for ever.
std::string ReadImportFile(const std::string& name, const SecureStorageSettings& settings) {
  // Base64 of GZip of at most maxSaveBytes of XML: GZip may grow incompressible data slightly,
  // Base64 adds a third, and some white space around it is allowed.
  const std::uintmax_t limit =
      static_cast<std::uintmax_t>(std::max(settings.maxSaveBytes, 0)) / 3 * 4 + 65536;
  platform::Result<std::string> text =
      platform::ReadRegularFile(name, static_cast<std::size_t>(limit), platform::Links::Follow);
  if (!text) {
    throw ToolError("cannot import " + name + ": " + text.error() +
                    " (a saved text in a file is imported); nothing was stored");
  }
  return std::move(text).value();
}

// Text of nothing but white space gives an empty string. For " ab\n" the first kept index is 1 and
// the last 2, so the length is 2 - 1 + 1 = 2.
std::string Trim(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void KeyGen(const Options& options, std::ostream& out) {
  std::string mask = options.mask;
  if (mask.empty()) {
    // The alphabet leaves out I, O, l, 0 and 1, which are easily confused.
    constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    uint8_t random[10];
    if (RAND_bytes(random, sizeof random) != 1) throw ToolError("no random bytes");
    // The -1 excludes the terminating zero, leaving 57 characters: a random byte of 200 gives 200
    // % 57 = 29, the letter f.
    for (uint8_t r : random) mask += kLetters[r % (sizeof kLetters - 1)];
  }
  AesCipher cipher;
  // RAND_bytes writes into existing storage, so the key needs its 32 bytes first. It returns 1 on
  // success, and any other result must stop the command before a key is printed.
  cipher.key.resize(32);
  if (RAND_bytes(cipher.key.data(), 32) != 1 || RAND_bytes(cipher.iv.data(), 16) != 1) {
    throw ToolError("no random bytes");
  }
  // The mask that scrambled key1 is printed as key2, because LoadData needs the two together. A
  // new pair cannot be mixed with a text from an older one.
  Json keys = {{"key1", AESEncryption::ScrambleKeyText(cipher, mask)}, {"key2", mask}};
  out << keys.dump(2) << "\n";
}

int RunCommand(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (options.command == "keygen") {
    KeyGen(options, out);
    return 0;
  }
  if (options.command != "raw" && options.command != "decode" && options.command != "encode" &&
      options.command != "import") {
    throw ToolError("unknown command '" + options.command +
                    "' (commands: raw, decode, encode, import FILE, keygen)");
  }
  const SecureStorageSettings settings =
      LoadSettings(options.coreAsset.empty() ? DefaultCoreAsset() : options.coreAsset);

  AESEncryption keystore;
  if (settings.encrypted) {
    if (settings.key1.empty() || settings.key2.empty())
      throw ToolError("the Core asset has empty key texts");
    try {
      if (!keystore.LoadData(settings.key1, settings.key2)) {
        // As for the game, whose start this stops: a save without encryption is no fallback.
        throw ToolError(
            "encryption is on, but key1 and key2 of the Core asset give no usable "
            "key and IV");
      }
    } catch (const std::invalid_argument& e) {
      throw ToolError(std::string("key1 of the Core asset: ") + e.what());
    }
  }
  const AesCipher* cipher = keystore.Cipher();

  if (options.command == "encode") {
    const auto stored = save_inspector::EncodeFromJson(ReadAll(in), settings.compressed, cipher);
    if (!stored) throw ToolError(stored.error());
    out << stored.value() << "\n";
    return 0;
  }

  const std::filesystem::path dataDir =
      options.dataDir.empty() ? engine::Application::persistentDataPath() : options.dataDir;
  if (options.command == "import") {
    const std::string text = Trim(ReadImportFile(options.argument, settings));
    // Checked before the store is even opened, so that a bad file never touches the data directory.
    if (const std::string why = SecureStorage::WhyUndecodable(
            text, settings.compressed, cipher, static_cast<std::size_t>(settings.maxSaveBytes));
        !why.empty()) {
      throw ToolError(options.argument + " " + why + "; nothing was stored");
    }
    // A game running on this directory would write its own save over the import at its next
    // pause; reading commands need no lock, SQLite keeps their reads consistent.
    const engine::InstanceLock::Attempt lock = engine::InstanceLock::Acquire(dataDir);
    if (!lock) throw ToolError(lock.lock.error() + "; nothing was stored");
    auto preferences = OpenPreferences(dataDir, /*mayCreate=*/true);
    EnginePreferencesAdapter store(*preferences);
    SaveGameManagerSettings managerSettings;
    managerSettings.secure = settings;
    SaveGameManager manager(managerSettings, store);
    if (!manager.ImportSaveData(text)) throw ToolError("the import could not be stored");
    return 0;
  }

  auto preferences = OpenPreferences(dataDir, /*mayCreate=*/false);
  EnginePreferencesAdapter store(*preferences);
  // The slot the game would load, found by the game's own load (which only reads).
  SecureStorage storage(settings, store);
  try {
    storage.Initialize();
  } catch (const std::exception& e) {
    throw ToolError(e.what());
  }
  const int32_t slot = storage.LoadedSlot();
  std::string skipped;
  for (const SecureStorage::SkippedSlot& s : storage.SkippedSlots()) {
    skipped += "; skipped slot " + std::to_string(s.slot) + " ('" + storage.SlotKey(s.slot) +
               "'): it " + s.reason;
  }
  // The game's own load found it: a slot, or a text kept aside from one.
  const std::string& key = storage.LoadedKey();
  const std::string stored = key.empty() ? std::string() : store.GetString(key);
  if (stored.empty()) {
    throw ToolError(storage.SkippedSlots().empty()
                        ? "there is no stored save under '" + storage.SlotKey(slot) + "'"
                        : "no slot holds a save the game could load" + skipped);
  }
  if (key == storage.SlotKey(slot))
    err << "velmora-save: read slot " << slot << " ('" << key << "')" << skipped << "\n";
  else
    err << "velmora-save: read the save kept aside under '" << key << "'" << skipped << "\n";
  if (options.command == "raw") {
    out << stored << "\n";
    return 0;
  }
  const auto json =
      save_inspector::DecodeToJson(stored, settings.compressed, storage.LoadedCipher());
  if (!json) throw ToolError(json.error());
  out << json.value() << "\n";
  return 0;
}

}  // namespace

std::filesystem::path PreferencesFile(const std::filesystem::path& dataDir) {
  return dataDir / "preferences.sqlite";
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  bool help = false;
  platform::Result<Options> options = Parse(args, help);
  if (help) {
    out << kUsage << "\n";
    return 0;
  }
  if (!options) {
    err << "velmora-save: " << options.error() << "\n" << kUsage << "\n";
    return 2;
  }
  try {
    return RunCommand(options.value(), in, out, err);
  } catch (const std::exception& e) {
    err << "velmora-save: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace velmora::save_tool
