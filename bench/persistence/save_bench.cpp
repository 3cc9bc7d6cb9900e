// The cost of saving and loading the save game, beside the bare cost of the same bytes through
// zlib, AES and Base64 (OpenSSL's encoder), so that the framework's own share can be read off.

#include <openssl/evp.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "persistence/save_data_wrapper_xml.h"
#include "persistence/save_game_manager.h"
#include "persistence/serialization_utility.h"
#include "tests/persistence/fake_preference_store.h"

namespace {

using namespace velmora;

using MemoryStore = testing::FakePreferenceStore;

// A save handler with fixed content, so that the benchmarks measure the manager and not a real
// service. It reports itself dirty whatever SetIsDirtySaveData was told, so every repeated save in
// a timed loop finds it changed, and loading leaves content_ as it was.
class Block : public ISaveDataHandler {
 public:
  Block(std::string key, std::string content)
      : key_(std::move(key)), content_(std::move(content)) {}
  std::string SaveDataKey() const override { return key_; }
  int32_t SaveDataVersion() const override { return 1; }
  bool IsDirtySaveData() const override { return true; }
  void SetIsDirtySaveData(bool) override {}
  void CreateNewSaveData() override {}
  std::optional<std::string> GetSaveData() override { return content_; }
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
    // Reading the size uses the loaded text without copying it, which keeps the handler's own
    // share of a load small.
    if (loaded && loaded->data) benchmark::DoNotOptimize(loaded->data->size());
  }
  void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
    LoadSaveDataWrapper(loaded);
  }

 private:
  std::string key_;
  std::string content_;
};

// The manager's settings and the bare benchmarks both take their key from here, so the two sides
// encrypt alike. The key is 16 bytes long because BareAes runs AES-128, which reads exactly that
// many without being told the length.
AesCipher Cipher() {
  AesCipher cipher;
  for (uint8_t i = 0; i < 16; ++i) cipher.key.push_back(static_cast<uint8_t>(i * 11));
  return cipher;
}

SaveGameManagerSettings Settings() {
  SaveGameManagerSettings settings;
  settings.autoSaveInterval = 0;
  settings.secure.key2 = "BenchMask1";
  // key2 has to be set first, since the text of key1 is computed from it.
  settings.secure.key1 = AESEncryption::ScrambleKeyText(Cipher(), settings.secure.key2);
  return settings;
}

// Save-like text: Base64 of pseudo-random bytes, as the service records are.
std::string BlockText(std::size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  // Base64 makes four characters of three bytes: a size of 300 takes 225 bytes and gives exactly
  // 300 characters. Sizes that are multiples of four come out exact.
  std::vector<uint8_t> bytes(size * 3 / 4);
  // Only six of the eight bits vary, which leaves gzip something to compress. The fixed seed gives
  // the same text on every run.
  for (auto& b : bytes)
    b = static_cast<uint8_t>(random() % 64);  // some redundancy, as records have
  return SerializationUtility::ToStringBase64(bytes).substr(0, size);
}

// The small set is three blocks with 1,200 characters between them, the large one a single block
// of 1,048,576. Fixed seeds mean that SaveXml wraps the same content as the manager's benchmarks
// save.
std::vector<Block> Blocks(bool large) {
  if (large) return {Block("Large", BlockText(std::size_t{1} << 20, 7))};
  return {Block("UserConsent", BlockText(300, 1)), Block("AnalyticsProperties", BlockText(500, 2)),
          Block("Progress", BlockText(400, 3))};
}

void SaveGame(benchmark::State& state) {
  MemoryStore store;
  SaveGameManager manager(Settings(), store, [] { return 0.0f; });
  std::vector<Block> blocks = Blocks(state.range(0) != 0);
  // The manager is given addresses into the vector, so blocks must not grow or be reassigned once
  // this loop has run.
  for (Block& block : blocks) manager.RegisterSaveGameHandler(&block);
  manager.CreateOrLoadSaveData(false);
  for (auto _ : state) benchmark::DoNotOptimize(manager.SaveGame());
}
BENCHMARK(SaveGame)->Arg(0)->Arg(1)->ArgNames({"large"})->Unit(benchmark::kMicrosecond);

void Load(benchmark::State& state) {
  MemoryStore store;
  std::vector<Block> blocks = Blocks(state.range(0) != 0);
  SaveGameManager manager(Settings(), store, [] { return 0.0f; });
  for (Block& block : blocks) manager.RegisterSaveGameHandler(&block);
  manager.CreateOrLoadSaveData(false);
  // The blocks are saved once before the timing starts, so that the timed calls have stored data
  // to read back.
  manager.SaveGame();
  for (auto _ : state) manager.CreateOrLoadSaveData(false);
}
BENCHMARK(Load)->Arg(0)->Arg(1)->ArgNames({"large"})->Unit(benchmark::kMicrosecond);

// The dictionary XML a save of these blocks produces, to feed the bare libraries.
std::vector<uint8_t> SaveXml(bool large) {
  StringDictionary data;
  data.Set("CoreVersion", "1");
  // As in a real save, each block is wrapped and turned into Base64 on its own before it goes into
  // the outer dictionary. No cipher is passed at the end, as the callers compress and encrypt the
  // bytes themselves.
  for (Block& block : Blocks(large)) {
    data.Set(block.SaveDataKey(),
             SerializationUtility::SerializeToBase64(SaveDataWrapper(block, false)));
  }
  return SerializationUtility::SerializeToByteArray(data, false, nullptr);
}

std::vector<uint8_t> BareGzip(const std::vector<uint8_t>& in) {
  z_stream zs{};
  // The 15 selects the largest window and the added 16 a gzip header and trailer instead of zlib's
  // own.
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound needs the initialised stream, and a buffer of that size lets the single Z_FINISH
  // call below complete without a loop.
  std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 64);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::vector<uint8_t> BareAes(const std::vector<uint8_t>& in, const AesCipher& cipher,
                             bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, cipher.key.data(), cipher.iv.data(), encrypt);
  // CBC padding adds 1 to 16 bytes when encrypting: 100 bytes become 112, and 112 become 128.
  // Decrypting gives back fewer bytes than went in.
  std::vector<uint8_t> out(in.size() + 16);
  int n = 0, last = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  // The last block is written behind the n bytes already there, so the true size is n + last; when
  // decrypting, this call also strips the padding.
  EVP_CipherFinal_ex(ctx, out.data() + n, &last);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<std::size_t>(n + last));
  return out;
}

// The XML is built before the loop, so only gzip, AES and Base64 are timed.
void BareSaveBytes(benchmark::State& state) {
  const std::vector<uint8_t> xml = SaveXml(state.range(0) != 0);
  const AesCipher cipher = Cipher();
  for (auto _ : state) {
    const auto encrypted = BareAes(BareGzip(xml), cipher, true);
    // Four characters for each started group of three bytes, plus the terminating zero that
    // EVP_EncodeBlock writes: 112 bytes need 4 * 38 + 1 = 153.
    std::string base64(4 * ((encrypted.size() + 2) / 3) + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), encrypted.data(),
                    static_cast<int>(encrypted.size()));
    benchmark::DoNotOptimize(base64.data());
  }
}
BENCHMARK(BareSaveBytes)->Arg(0)->Arg(1)->ArgNames({"large"})->Unit(benchmark::kMicrosecond);

void BareLoadBytes(benchmark::State& state) {
  const std::vector<uint8_t> xml = SaveXml(state.range(0) != 0);
  const AesCipher cipher = Cipher();
  const auto encrypted = BareAes(BareGzip(xml), cipher, true);
  std::string base64(4 * ((encrypted.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                     encrypted.data(), static_cast<int>(encrypted.size()));
  for (auto _ : state) {
    std::vector<uint8_t> decoded(base64.size());
    EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(base64.data()), length);
    // EVP_DecodeBlock counts the '=' padding as zero bytes: 112 bytes come back from 152
    // characters as 114. Without the cut, the input would not be a multiple of 16 and the final
    // AES step would fail.
    decoded.resize(encrypted.size());
    const auto gz = BareAes(decoded, cipher, false);
    // The unpacked size is known from the XML, so one inflate call is enough.
    std::vector<uint8_t> out(xml.size() + 64);
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    zs.next_in = const_cast<Bytef*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BareLoadBytes)->Arg(0)->Arg(1)->ArgNames({"large"})->Unit(benchmark::kMicrosecond);

}  // namespace
