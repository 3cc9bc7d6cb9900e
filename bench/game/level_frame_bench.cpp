// A frame of the heaviest level while cutting, headless (logic and physics, no drawing): the
// last level's scene with 300 cut pieces lying around and a target cut every tenth frame. Each
// benchmark iteration is one frame of 1/60 s; the counters give the median, 95th percentile and
// worst frame in milliseconds.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/frame_times.h"
#include "bench/game/heaviest_level.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/gameloop.h"
#include "game/loader/register_loader_types.h"

namespace velmora::game {
namespace {

void RunLevelFrames(benchmark::State& state, int cutEvery) {
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  options.registerTypes = {&RegisterLoaderTypes};
  engine::testing::TestWorld world(options);
  std::string error;
  std::optional<bench::HeaviestLevel> level = bench::SetUpHeaviestLevel(world, error);
  if (!level) {
    state.SkipWithError(error.c_str());
    return;
  }

  bench::FrameTimes frames(state);
  int frame = 0;
  for (auto _ : state) {
    frames.Time([&] {
      if (cutEvery > 0 && frame % cutEvery == 0)
        bench::CutTargetAt(*level->target, {-5.0f + (frame / cutEvery) % 10, 0.5f, 12.0f},
                          level->impact);
      world.Step();
    });
    ++frame;
  }
  frames.Report();
  state.counters["pieces"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
  state.counters["settled_s"] = level->settledSeconds;
}
void BM_HeaviestLevelFrameWhileCutting(benchmark::State& state) {
  RunLevelFrames(state, 10);
}
void BM_HeaviestLevelFrameAtRest(benchmark::State& state) {
  RunLevelFrames(state, 0);
}

// 300 frames: 5 s at 60 frames per second, cutting six targets a second.
BENCHMARK(BM_HeaviestLevelFrameWhileCutting)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The same scene and pieces without new cuts: the cost of the pieces lying around.
BENCHMARK(BM_HeaviestLevelFrameAtRest)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::game
