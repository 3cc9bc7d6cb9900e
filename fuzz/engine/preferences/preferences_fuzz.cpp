// A preference file is whatever the disk holds after crashes, full disks and meddling: opening
// it must either refuse (leaving it untouched) or give a store that reads, writes and reopens,
// without crashing or leaking. The first input byte picks the form: even, the rest is the whole
// file; odd, the rest patches a sound store (offset, byte pairs), which reaches far deeper than
// random files.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/preferences.h"

namespace {

using velmora::engine::Preferences;

const std::filesystem::path& File() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("velmora_preferences_fuzz_" + std::to_string(::getpid()) + ".sqlite");
  return file;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Clear() {
  std::error_code ec;
  std::filesystem::remove(File(), ec);
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    std::filesystem::remove(File().string() + suffix, ec);
}

// A sound store of a few pages: strings, integers and floats, one long value on overflow pages.
const std::string& SoundStore() {
  static const std::string bytes = [] {
    Clear();
    {
      auto opened = Preferences::Open(File());
      if (!opened) std::abort();
      auto prefs = std::move(opened).value();
      for (int i = 0; i < 40; ++i) {
        prefs->SetString("text" + std::to_string(i), std::string(static_cast<std::size_t>(i) * 7, 'x'));
        prefs->SetInt("int" + std::to_string(i), i * 1000);
        prefs->SetFloat("float" + std::to_string(i), static_cast<float>(i) / 3);
      }
      prefs->SetString("_secured_", std::string(5000, 'Q'));
      if (!prefs->Flush()) std::abort();
    }
    std::string sound = ReadAll(File());
    Clear();
    return sound;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes;
  if (data[0] % 2 == 0) {
    bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    bytes = SoundStore();
    for (std::size_t i = 1; i + 2 < size; i += 3) {
      const std::size_t offset = (std::size_t{data[i]} << 8 | data[i + 1]) * 7 % bytes.size();
      bytes[offset] = static_cast<char>(bytes[offset] ^ data[i + 2]);
    }
  }
  Clear();
  std::ofstream(File(), std::ios::binary) << bytes;

  if (auto opened = Preferences::Open(File())) {
    auto prefs = std::move(opened).value();
    (void)prefs->GetString("_secured_");
    (void)prefs->GetInt("int3");
    (void)prefs->GetFloat("float7");
    prefs->SetString("written", "by the fuzzer");
    prefs->DeleteKey("text5");
    if (prefs->Flush()) {
      prefs.reset();
      auto again = Preferences::Open(File());
      if (again && again.value()->GetString("written") != "by the fuzzer") std::abort();
    }
  } else if (ReadAll(File()) != bytes) {
    std::abort();  // a refused file is left as it was
  }
  Clear();
  return 0;
}
