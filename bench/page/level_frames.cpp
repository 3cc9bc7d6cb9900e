// velmora_level_frames: the frame of the heaviest level with 300 pieces lying around (logic and
// physics, no drawing), as one program for both builds, so that the browser's figure and the
// desktop's come from the same code: natively it runs from a shell; in the browser build it is the
// benchmark page (bench.html), which shows what it prints. The same scene as the Google Benchmark
// BM_HeaviestLevelFrame* (bench/game/heaviest_level.h).
//
// Output: one line per case,
//   <case>: p50 <ms> ms, p95 <ms> ms, max <ms> ms over <n> frames, <pieces> bodies
// Usage: velmora_level_frames [--frames N] [--content DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/types/register_all_types.h"
#include "bench/game/heaviest_level.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "platform/args/argument_parser.h"

namespace {

using namespace velmora;

double Percentile(std::vector<double> sorted, double q) {
  std::sort(sorted.begin(), sorted.end());
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
}

bool RunCase(const char* name, const std::filesystem::path& content, int frames, int cutEvery) {
  engine::testing::TestWorldOptions options;
  options.contentRoot = content;
  // The level's templates use the combat types too (the player's health), so all of them.
  options.registerTypes = {&app::RegisterAllTypes};
  engine::testing::TestWorld world(options);
  platform::Result<bench::HeaviestLevel> loaded = bench::SetUpHeaviestLevel(world);
  if (!loaded) {
    std::printf("%s: %s\n", name, loaded.error().c_str());
    return false;
  }
  const bench::HeaviestLevel* level = &loaded.value();
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(frames));
  for (int frame = 0; frame < frames; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    if (cutEvery > 0 && frame % cutEvery == 0)
      bench::CutTargetAt(*level->target, {-5.0f + (frame / cutEvery) % 10, 0.5f, 12.0f},
                         level->impact);
    world.Step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::printf("%s: p50 %.2f ms, p95 %.2f ms, max %.2f ms over %d frames, %zu bodies\n", name,
              Percentile(ms, 0.50), Percentile(ms, 0.95), Percentile(ms, 1.0), frames,
              engine::FindObjectsOfType<engine::Rigidbody>().size());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  std::filesystem::path content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  constexpr const char* kUsage = "usage: velmora_level_frames [--frames N] [--content DIR]\n";
  platform::ArgumentParser parser;
  parser.Number("--frames", frames, {.min = 1, .max = 1000000}).Path("--content", content);
  const platform::Result<bool> help = parser.Parse(argc, argv);
  if (!help) {
    std::fprintf(stderr, "velmora_level_frames: %s\n%s", help.error().c_str(), kUsage);
    return 2;
  }
  if (help.value()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool ok = RunCase("heaviest level, 300 pieces at rest", content, frames, 0) &&
                  RunCase("heaviest level, 300 pieces, a cut every 10th frame", content, frames, 10);
  std::printf("benchmark done\n");
  return ok ? 0 : 1;
}
