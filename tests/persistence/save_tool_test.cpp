/*
 * Runs the save tool inside the test process against a temporary data directory and checks its
 * exit status, output and error text. Game() writes and reads that directory with the real save
 * manager, while Tool() reads or changes the same preferences file through the command line code.
 * The tests chain the two, so what one side stores must be what the other side loads. The
 * fixture's paths and fake handlers outlive the single calls and carry state from one step to the
 * next. Other tests put damaged slots, wrong keys, FIFOs or a held lock in the tool's way and
 * expect an error line and an unchanged save.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/instance_lock.h"
#include "engine/preferences.h"
#include "engine/testing/bounded_call.h"
#include "persistence/engine_preferences_adapter.h"
#include "persistence/save_game_manager.h"
#include "tests/persistence/persistence_fakes.h"
#include "tests/persistence/temp_dir.h"
#include "tools/save/save_tool.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHandler;

// What one tool run left behind. Tool() fills it by position, so the fields must stay in the order
// status, out, err.
struct ToolResult {
  int status;
  std::string out;
  std::string err;
};

// The constructor derives asset and data from dir, and Tool() reads both members anew on each
// call, so a test may rewrite the asset file or point data elsewhere between two calls.
class SaveToolTest : public ::testing::Test {
 protected:
  SaveToolTest() {
    // A Core asset of the tests' own, nesting the storage settings as the game's asset does.
    const SecureStorageSettings keys = testing::TestStorageSettings();
    asset = dir.path() / "core.json";
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before a tool run opens it.
    std::ofstream(asset) << Json{{"type", "Core"},
                                 {"save",
                                  {{"autoSaveInterval", 120},
                                   {"secure", {{"key1", keys.key1}, {"key2", keys.key2}}}}}}
                                .dump(2);
    data = dir.path() / "data";
    std::filesystem::create_directories(data);
  }

  // The shared options go in front of the test's own arguments, so a case can still name
  // --core-asset again after them, as the case with other keys does.
  ToolResult Tool(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--data-dir", data.string(), "--core-asset", asset.string()});
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = save_tool::Run(args, in, out, err);
    return {status, out.str(), err.str()};
  }

  // Runs the game's save code on the data directory: loads, lets `play` change the handlers, saves.
  template <class F>
  void Game(F play) {
    // Each call opens the preferences file afresh, so saves pass between calls only through the
    // disk. The handlers are fixture members and do keep their recorded loads.
    auto opened = engine::Preferences::Open(save_tool::PreferencesFile(data));
    // A failed ASSERT leaves only this function. The test that called Game() runs on with the
    // failure recorded.
    ASSERT_TRUE(opened) << opened.error();
    auto preferences = std::move(opened).value();
    // The store wraps the preferences and the manager is given the store. Declared in this order,
    // they are destroyed in reverse, so neither outlives what it was built on.
    EnginePreferencesAdapter store(*preferences);
    SaveGameManagerSettings settings;
    settings.secure = testing::TestStorageSettings();
    SaveGameManager manager(settings, store, [] { return 0.0f; });
    // Both handlers are registered before the load below, because the load is what hands them
    // their stored data.
    manager.RegisterSaveGameHandler(&consent);
    manager.RegisterSaveGameHandler(&properties);
    manager.CreateOrLoadSaveData(false);
    play();
    manager.SaveGame();
  }

  // Reads in binary mode so that two snapshots can be compared byte for byte. A file that cannot
  // be opened gives an empty string.
  std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  testing::TempDir dir;
  std::filesystem::path asset;
  std::filesystem::path data;
  // The name becomes the member in the decoded JSON and the number its "version", which is why the
  // tests below expect 1 for UserConsent and 2 for AnalyticsProperties.
  FakeHandler consent{"UserConsent", 1};
  FakeHandler properties{"AnalyticsProperties", 2};
};

TEST_F(SaveToolTest, DecodesWhatTheGameSavedAndTheGameLoadsWhatTheToolEncodes) {
  Game([&] {
    consent.Change("{\"GdprAccepted\":1}");
    properties.Change("play record");
  });

  const ToolResult decoded = Tool({"decode"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  const Json json = Json::parse(decoded.out);
  // A handler's payload stays a string even when it holds JSON itself, hence the escaped quotes.
  // ordered_json also compares the order of members, so this pins the order of registration with
  // CoreVersion last.
  EXPECT_EQ(json, Json::parse(R"({"UserConsent":{"data":"{\"GdprAccepted\":1}","version":1},)"
                              R"("AnalyticsProperties":{"data":"play record","version":2},)"
                              R"("CoreVersion":"1"})"));

  // Decoding and encoding again gives the stored text byte for byte.
  const ToolResult raw = Tool({"raw"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  const ToolResult encoded = Tool({"encode"}, decoded.out);
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.out, raw.out);

  // An edited save goes back in and the game loads it.
  Json edited = json;
  // Only the payload changes. Version and CoreVersion stay as decoded, so the game has no other
  // difference to react to.
  edited["UserConsent"]["data"] = "{\"GdprAccepted\":0}";
  const ToolResult reencoded = Tool({"encode"}, edited.dump());
  ASSERT_EQ(reencoded.status, 0) << reencoded.err;
  const auto file = dir.path() / "edited.txt";
  std::ofstream(file) << reencoded.out;
  const ToolResult imported = Tool({"import", file.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;

  // The first Game() call has already been recorded by this handler. Without the clear, the count
  // of 1 below could not show that this load happened once.
  consent.loads.clear();
  Game([] {});
  ASSERT_EQ(consent.loads.size(), 1u);
  EXPECT_EQ(consent.loads[0], SaveDataWrapper(std::string("{\"GdprAccepted\":0}"), 1));
  // The loads of this handler were not cleared, so the newest entry is the one that counts.
  EXPECT_EQ(properties.loads.back()->data, "play record");
}

// The game falls back to an older slot when the current one is damaged; the tool must read that
// same slot, and say which one it read and why it passed over the others.
TEST_F(SaveToolTest, ReadsTheSlotTheGameWouldLoadAndSaysWhy) {
  Game([&] { consent.Change("older"); });    // slot 1
  Game([&] { consent.Change("current"); });  // slot 0, recorded as the last one written
  {
    // The block ends the life of this store and its preferences before the tool opens the same
    // file.
    auto opened = engine::Preferences::Open(save_tool::PreferencesFile(data));
    ASSERT_TRUE(opened) << opened.error();
    auto preferences = std::move(opened).value();
    EnginePreferencesAdapter store(*preferences);
    // The damage must hit the slot recorded as the last one written. Otherwise the tool could
    // reach slot 1 without passing over anything.
    ASSERT_EQ(store.GetInt("_secured__LastSlot"), 0);
    ASSERT_TRUE(store.SetString("_secured_", "SGVsbG8gd29ybGQ="));  // Base64, but no save
    // The tool reads the file and not this object, so the damaged text has to reach the disk
    // first.
    ASSERT_TRUE(store.Flush());
  }
  const ToolResult decoded = Tool({"decode"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(Json::parse(decoded.out)["UserConsent"]["data"], "older");
  // The notes about slots go to the error stream even on success, so standard output stays pure
  // JSON and can be fed back to encode.
  EXPECT_NE(decoded.err.find("read slot 1 ('_secured__1')"), std::string::npos) << decoded.err;
  EXPECT_NE(decoded.err.find("skipped slot 0 ('_secured_'): it does not decode"), std::string::npos)
      << decoded.err;

  const ToolResult raw = Tool({"raw"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  const ToolResult encoded = Tool({"encode"}, decoded.out);
  EXPECT_EQ(encoded.out, raw.out) << "raw is the text of the slot decode read";

  // What the game then loads is what the tool showed.
  consent.loads.clear();
  Game([] {});
  ASSERT_EQ(consent.loads.size(), 1u);
  EXPECT_EQ(consent.loads[0], SaveDataWrapper(std::string("older"), 1));
}

// The tool must fall back to an earlier key pair when the current one does not open the save.
TEST_F(SaveToolTest, ReadsASaveOfTheEarlierKeysTheAssetLists) {
  Game([&] { consent.Change("before the update"); });
  const SecureStorageSettings keys = testing::TestStorageSettings();
  AesCipher updated = testing::TestCipher();
  // One flipped bit is enough to make a different key, so the save written above can only be
  // opened through the earlierKeys entry.
  updated.key[0] ^= 1;
  // Replaces the fixture's asset. key1 is the cipher scrambled with the mask and key2 is that
  // mask, so the two must change together. The nested braces make earlierKeys an array holding one
  // object with the old pair.
  std::ofstream(asset, std::ios::trunc)
      << Json{{"save",
               {{"secure",
                 {{"key1", AESEncryption::ScrambleKeyText(updated, "NewMask")},
                  {"key2", "NewMask"},
                  {"earlierKeys", {{{"key1", keys.key1}, {"key2", keys.key2}}}}}}}}}
             .dump();
  const ToolResult decoded = Tool({"decode"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(Json::parse(decoded.out)["UserConsent"]["data"], "before the update");
}

TEST_F(SaveToolTest, AnImportRefusedSaysWhatIsWrongWithIt) {
  const AesCipher cipher = testing::TestCipher();
  const AesCipher other{std::vector<uint8_t>(16, 7), {}};
  StringDictionary large;
  // 20 << 20 is 20,971,520 characters. The serialized text adds a little around them, so the
  // expected message gives only the leading digits 20971, which hold while the additions stay
  // under 480 bytes.
  large.Set("filler", std::string(20 << 20, 'x'));
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"a save that inflates past the cap", SecureStorage::SerializeData(large, true, &cipher),
       "inflates to 20971"},
      {"a save of other keys", SecureStorage::SerializeData(StringDictionary{}, true, &other),
       "does not decode with the configured keys"},
      {"text that is not Base64", "%%%", "is not Base64"},
  };
  for (const auto& c : cases) {
    const auto file = dir.path() / "import.txt";
    std::ofstream(file, std::ios::trunc) << c.text;
    const ToolResult result = Tool({"import", file.string()});
    EXPECT_EQ(result.status, 1) << c.name;
    // Each cause has its own words, while the closing "nothing was stored" is common to all the
    // cases.
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find("nothing was stored"), std::string::npos) << result.err;
  }
}

// A FIFO planted as the data folder's lock used to hold the import in its open for ever.
TEST_F(SaveToolTest, AnImportNeverWaitsOnAFifoInPlaceOfTheLock) {
  Game([&] { consent.Change("kept"); });
  // Taken before the FIFO exists, so that the import text itself is good and the lock is the only
  // obstacle.
  const std::string good = Tool({"raw"}).out;
  const auto file = dir.path() / "import.txt";
  std::ofstream(file) << good;

  // mkfifo fails if the name is already taken, so this also shows that neither the game's save nor
  // the raw command left a lock file behind.
  ASSERT_EQ(::mkfifo((data / engine::InstanceLock::kFileName).c_str(), 0600), 0);
  // The call is bounded to 20 seconds so that a blocking open fails the test instead of hanging
  // it. Status and error text travel back joined in one string.
  const auto locked = engine::testing::CallWithin(std::chrono::seconds(20), [&] {
    const ToolResult r = Tool({"import", file.string()});
    return std::to_string(r.status) + " " + r.err;
  });
  ASSERT_TRUE(locked.finished) << "the import waited on the FIFO that stands for the lock";
  // rfind with position 0 matches only at the start, so this reads as "begins with status 1".
  EXPECT_EQ(locked.result.rfind("1 ", 0), 0u) << locked.result;
  EXPECT_NE(locked.result.find("instance.lock: a FIFO, not a regular file; nothing was stored"),
            std::string::npos)
      << locked.result;
  std::filesystem::remove(data / engine::InstanceLock::kFileName);
  EXPECT_EQ(Tool({"import", file.string()}).status, 0) << "the lock is made again";
}

TEST_F(SaveToolTest, UndecodableInputIsOneErrorLineAndNeverAWrite) {
  Game([&] { consent.Change("kept"); });
  // Snapshot of the whole preferences file, compared after all the failing commands have run.
  const std::string before = FileBytes(save_tool::PreferencesFile(data));

  const auto garbage = dir.path() / "garbage.txt";
  std::ofstream(garbage) << "H4sIAAAAAAAA/wMAAAAAAAAAAAA=";
  const auto fifo = dir.path() / "pipe";
  // Nobody ever opens this pipe for writing, so a plain blocking open for reading would wait
  // without end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto huge = dir.path() / "huge.txt";
  std::ofstream(huge) << "H4sI";
  std::filesystem::resize_file(huge, std::uintmax_t{64} << 20);  // sparse: costs no disk
  const auto otherAsset = dir.path() / "other.json";
  std::ofstream(otherAsset) << R"({"secure":{"key1":")"
                            << AESEncryption::ScrambleKeyText(
                                   AesCipher{std::vector<uint8_t>(16, 1), {}}, "m")
                            << R"(","key2":"m"}})";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {"import of garbage", {"import", garbage.string()}, ""},
      {"import of a missing file", {"import", (dir.path() / "none.txt").string()}, ""},
      // Each of these used to be read to the end: for ever, until a writer came, or whole.
      {"import of /dev/zero", {"import", "/dev/zero"}, ""},
      {"import of a pipe", {"import", fifo.string()}, ""},
      {"import of a folder", {"import", dir.path().string()}, ""},
      {"import larger than any save", {"import", huge.string()}, ""},
      {"encode of text that is not JSON", {"encode"}, "{ nope"},
      {"encode of a wrong member", {"encode"}, R"({"UserConsent":[1]})"},
      {"decode with other keys", {"--core-asset", otherAsset.string(), "decode"}, ""},
      {"unknown command", {"explode"}, ""},
  };
  for (const auto& c : cases) {
    const ToolResult result = Tool(c.args, c.input);
    EXPECT_EQ(result.status, 1) << c.name;
    // Output must be empty on failure, so a caller that redirects it into a file never receives
    // half a save.
    EXPECT_TRUE(result.out.empty()) << c.name;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
        << c.name << ": " << result.err;
  }
  EXPECT_EQ(FileBytes(save_tool::PreferencesFile(data)), before);

  // While a game holds the data directory, an import would be overwritten by its next save.
  const std::string good = Tool({"raw"}).out;
  const auto goodFile = dir.path() / "good.txt";
  std::ofstream(goodFile) << good;
  {
    engine::InstanceLock::Failure failure{};
    std::string error;
    // Plays the running game. The lock is held by this same process, and the tool must be refused
    // all the same. It is released at the end of the block, which lets the import after it
    // succeed.
    const auto game = engine::InstanceLock::Acquire(data, failure, error);
    ASSERT_TRUE(game) << error;
    const ToolResult locked = Tool({"import", goodFile.string()});
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("another instance"), std::string::npos) << locked.err;
    EXPECT_EQ(Tool({"decode"}).status, 0) << "reading needs no lock";
  }
  EXPECT_EQ(Tool({"import", goodFile.string()}).status, 0);

  // An empty data directory is reported, not created.
  data = dir.path() / "empty";
  EXPECT_EQ(Tool({"decode"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(data));
}

// The Core asset the tool is pointed at is read as content is: a FIFO in its place is refused at
// once instead of holding the tool in its open.
TEST_F(SaveToolTest, ACoreAssetThatIsAFifoIsRefusedWithoutWaiting) {
  const auto fifo = dir.path() / "core-fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto call = engine::testing::CallWithin(std::chrono::seconds(20), [&] {
    // Calls the tool directly because Tool() would also name the fixture's valid asset.
    std::istringstream in;
    std::ostringstream out, err;
    const int status = save_tool::Run({"--data-dir", data.string(), "--core-asset", fifo.string(),
                                       "decode"},
                                      in, out, err);
    return std::to_string(status) + " " + err.str();
  });
  ASSERT_TRUE(call.finished) << "the tool waited on the FIFO named as the Core asset";
  EXPECT_NE(call.result.find("a FIFO, not a regular file"), std::string::npos) << call.result;
  // The text must not begin with status 0. The exact failure code is left open here.
  EXPECT_NE(call.result.rfind("0 ", 0), 0u) << call.result;
}

}  // namespace
}  // namespace velmora
