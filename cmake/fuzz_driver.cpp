// Stand-in for libFuzzer's main in builds without it (GCC): feeds the target a fixed number of
// pseudo-random inputs from a fixed seed, so the suite exercises every fuzz target quickly and
// reproducibly. Usage: <target> [-runs=N] [-seed=S] [-max_len=L] [files or folders...]; the given
// files, and the files of given folders (the seed corpora), are run first.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  long runs = 2000;
  unsigned seed = 1;
  size_t maxLen = 4096;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("-runs=", 0) == 0) {
      runs = std::strtol(arg.c_str() + 6, nullptr, 10);
    } else if (arg.rfind("-seed=", 0) == 0) {
      seed = static_cast<unsigned>(std::strtoul(arg.c_str() + 6, nullptr, 10));
    } else if (arg.rfind("-max_len=", 0) == 0) {
      maxLen = std::strtoul(arg.c_str() + 9, nullptr, 10);
    } else if (!arg.empty() && arg[0] != '-') {
      files.push_back(arg);
    }
  }
  std::vector<std::filesystem::path> inputs;
  for (const auto& name : files) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(name, ec))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.emplace_back(name);
    }
  }
  std::sort(inputs.begin(), inputs.end());  // the same order on every machine
  for (const auto& file : inputs) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  if (!inputs.empty()) std::printf("Ran %zu corpus inputs\n", inputs.size());
  std::mt19937 rng(seed);
  std::vector<uint8_t> input;
  for (long r = 0; r < runs; ++r) {
    // Mostly short inputs, sometimes long ones; bytes biased towards small values and 0xFF, which
    // reach more branches of length-prefixed and text formats than uniform noise does.
    size_t len = (r % 10 == 0) ? rng() % (maxLen + 1) : rng() % (std::min<size_t>(maxLen, 256) + 1);
    input.resize(len);
    for (auto& b : input) {
      unsigned pick = rng() % 8;
      b = pick == 0 ? 0 : pick == 1 ? 0xFF : pick < 4 ? static_cast<uint8_t>(rng() % 16)
                                                      : static_cast<uint8_t>(rng());
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("Done %ld runs\n", runs);
  return 0;
}
