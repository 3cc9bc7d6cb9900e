// A frame of the heaviest level while cutting, headless (logic and physics, no drawing): the
// last level's scene with 300 cut pieces lying around and a target cut every tenth frame. Each
// benchmark iteration is one frame of 1/60 s; the counters give the median, 95th percentile and
// worst frame in milliseconds.
//
// BM_CuttingAmongPieces/N grows the pieces lying around (N of them, from N/2 half-size targets
// spread over the arena in layers, each layer left to settle) and cuts a full-size target every
// tenth frame on top of them. Before the timed frames it measures 120 frames at rest (counters
// rest_p50_ms, rest_p95_ms), and the frames that cut a target on their own (cut_p50_ms,
// cut_p95_ms, cut_max_ms); `awake` is the mean number of awake bodies over the cutting frames,
// `awake_max` the most at once.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/frame_times.h"
#include "app/types/register_all_types.h"
#include "bench/game/heaviest_level.h"
#include "bench/game/pieces_at_rest.h"
#include "engine/engine.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "game/gameloop.h"
#include "game/sliceable.h"

namespace velmora::game {
namespace {

engine::testing::TestWorldOptions LevelOptions() {
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  // The level's templates use the combat types too (the player's health), so all of them.
  options.registerTypes = {&app::RegisterAllTypes};
  return options;
}

void RunLevelFrames(benchmark::State& state, int cutEvery) {
  engine::testing::TestWorld world(LevelOptions());
  platform::Result<bench::HeaviestLevel> loaded = bench::SetUpHeaviestLevel(world);
  if (!loaded) {
    state.SkipWithError(loaded.error().c_str());
    return;
  }
  const bench::HeaviestLevel* level = &loaded.value();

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

// `pieces` pieces lying still over the arena: half-size targets cut in layers of at most 600
// pieces on a grid that fills the floor inside the walls (x -7..7, z -10..14), each layer left to
// settle before the next falls onto it. Returns the seconds of settling.
double LeavePiecesAround(engine::testing::TestWorld& world, engine::GameObject& target, int pieces,
                         const SliceImpactData& impact) {
  constexpr int kLayer = 300;  // targets per layer
  constexpr int kColumns = 15, kRows = 20;
  double settled = 0;
  for (int done = 0, layer = 0; done < pieces / 2; ++layer) {
    const int count = std::min(kLayer, pieces / 2 - done);
    for (int i = 0; i < count; ++i) {
      const int column = i % kColumns, row = (i / kColumns) % kRows;
      // Alternate layers shift by half a cell so that pieces fall into the gaps below.
      const float shift = layer % 2 == 0 ? 0.0f : 0.45f;
      const engine::Vector3 at(-6.6f + 0.93f * column + shift, 0.3f + 0.5f * layer,
                               -9.6f + 1.2f * row + shift);
      engine::GameObject& copy = engine::Instantiate(target, at, engine::IdentityRotation());
      copy.transform().SetLocalScale(engine::Vector3(0.5f));
      copy.GetComponent<Sliceable>()->Slice(at, engine::Normalized(engine::Vector3(0.3f, 1, 0.2f)),
                                            impact);
    }
    done += count;
    settled += bench::StepUntilPiecesRest(world);
  }
  return settled;
}

void BM_CuttingAmongPieces(benchmark::State& state) {
  engine::testing::TestWorld world(LevelOptions());
  platform::Result<bench::HeaviestLevel> loaded = bench::LoadHeaviestLevel(world);
  if (!loaded) {
    state.SkipWithError(loaded.error().c_str());
    return;
  }
  const bench::HeaviestLevel* level = &loaded.value();
  const double settled =
      LeavePiecesAround(world, *level->target, static_cast<int>(state.range(0)), level->impact);
  const engine::PhysicsWorld& physics = engine::PhysicsSystem::Current().world();

  bench::FrameTimes rest(state);
  for (int i = 0; i < 120; ++i) rest.Sample([&] { world.Step(); });
  const int awakeAtRest = physics.AwakeBodyCount();

  bench::FrameTimes frames(state), cuts(state);
  double awakeSum = 0;
  int awakeMax = 0;
  int frame = 0;
  for (auto _ : state) {
    frames.Time([&] {
      if (frame % 10 == 0)
        bench::CutTargetAt(*level->target,
                           {-5.0f + (frame / 10) % 11, 0.8f, -8.0f + 2.0f * ((frame / 10) % 9)},
                           level->impact);
      world.Step();
    });
    if (frame % 10 == 0) cuts.Add(frames.lastMs());
    const int awake = physics.AwakeBodyCount();
    awakeSum += awake;
    awakeMax = std::max(awakeMax, awake);
    ++frame;
  }
  frames.Report();
  rest.Report("rest_");
  cuts.Report("cut_");
  state.counters["awake"] = frame > 0 ? awakeSum / frame : 0.0;
  state.counters["awake_max"] = awakeMax;
  state.counters["awake_at_rest"] = awakeAtRest;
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
// 300 frames among 100 to 2,000 pieces, cutting six targets a second over the pile.
BENCHMARK(BM_CuttingAmongPieces)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::game
