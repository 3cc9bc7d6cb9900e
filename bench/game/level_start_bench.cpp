// The first frames of every level, headless: the frame that changes to the level (scene build
// and the first Start of every object) and the frames after it, while the level sets itself up.
// One benchmark per build index; each iteration is one level start measured from a fresh world,
// and the counters give the worst and the median of the first 30 frames in milliseconds.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/testing/test_world.h"
#include "app/types/register_all_types.h"

namespace velmora::game {
namespace {

constexpr int kFramesAfterLoad = 30;

void BM_LevelStart(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::vector<double> worst, median;
  for (auto _ : state) {
    state.PauseTiming();
    engine::testing::TestWorldOptions options;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    options.registerTypes = {&app::RegisterAllTypes};
    engine::testing::TestWorld world(options);
    state.ResumeTiming();

    std::vector<double> ms;
    auto timed = [&](auto&& work) {
      const auto start = std::chrono::steady_clock::now();
      work();
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    };
    bool loaded = false;
    // The scene build and its first frame count as one frame, as a scene change at the end of
    // a frame is followed by the next frame's Starts.
    timed([&] {
      loaded = world.LoadScene(level).ok();
      world.Step();
    });
    if (!loaded) {
      state.SkipWithError("the level does not load");
      return;
    }
    for (int i = 0; i < kFramesAfterLoad; ++i) timed([&] { world.Step(); });

    state.PauseTiming();
    worst.push_back(*std::max_element(ms.begin(), ms.end()));
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    median.push_back(ms[ms.size() / 2]);
    state.ResumeTiming();
  }
  std::sort(worst.begin(), worst.end());
  std::sort(median.begin(), median.end());
  state.counters["worst_frame_ms"] = worst[worst.size() / 2];
  state.counters["p50_ms"] = median[median.size() / 2];
}
BENCHMARK(BM_LevelStart)->DenseRange(1, 8)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::game
