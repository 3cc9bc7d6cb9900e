// A frame of the heaviest level while cutting, headless (logic and physics, no drawing): the
// last level's scene with 300 cut pieces lying around and a target cut every tenth frame. Each
// benchmark iteration is one frame of 1/60 s; the counters give the median, 95th percentile and
// worst frame in milliseconds.

#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/frame_times.h"
#include "bench/game/pieces_at_rest.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"
#include "game/gameloop.h"
#include "game/loader/register_loader_types.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::game {
namespace {

constexpr int kHeaviestLevel = 5;

// A copy of the one-hit target template at `position`, cut at once by a slanted plane.
void CutTargetAt(engine::GameObject& original, engine::Vector3 position,
                 const SliceImpactData& impact) {
  engine::GameObject& copy = engine::Instantiate(original, position, engine::IdentityRotation());
  copy.GetComponent<Sliceable>()->Slice(position,
                                        engine::Normalized(engine::Vector3(0.3f, 1, 0.2f)), impact);
}

void RunLevelFrames(benchmark::State& state, int cutEvery) {
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  options.registerTypes = {&RegisterLoaderTypes};
  engine::testing::TestWorld world(options);
  if (!world.LoadScene(kHeaviestLevel)) {
    state.SkipWithError("the level does not load");
    return;
  }
  auto loaded = world.runtime().content().LoadTemplate("templates/target.json");
  if (!loaded) {
    state.SkipWithError("the target template does not load");
    return;
  }
  engine::GameObject& target = *loaded.value;
  const SliceImpactData impact = engine::FindObjectOfType<Slicer>()->impactData;
  // 150 targets cut across the arena: 300 pieces, left until they lie still.
  for (int i = 0; i < 150; ++i)
    CutTargetAt(target, {-6.0f + 0.8f * (i % 15), 0.5f, -8.0f + 1.6f * (i / 15)}, impact);
  const double settled = bench::StepUntilPiecesRest(world);

  bench::FrameTimes frames(state);
  int frame = 0;
  for (auto _ : state) {
    frames.Time([&] {
      if (cutEvery > 0 && frame % cutEvery == 0)
        CutTargetAt(target, {-5.0f + (frame / cutEvery) % 10, 0.5f, 12.0f}, impact);
      world.Step();
    });
    ++frame;
  }
  frames.Report();
  state.counters["pieces"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
  state.counters["settled_s"] = settled;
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
