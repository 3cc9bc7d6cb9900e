// Frames of the barrel-chain level, headless (logic and physics, no drawing): the frame in which
// one cut sets off the whole chain (five barrels, ten targets cut at once, each into two pieces
// with trails and convex bodies), and the frames after it while the pieces fly and settle.
// Counters give the median, 95th percentile and worst frame in milliseconds.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "app/types/register_all_types.h"
#include "bench/frame_times.h"
#include "bench/game/pieces_at_rest.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"
#include "game/combat/exploder.h"
#include "game/sliceable.h"

namespace velmora::game {
namespace {

namespace fs = std::filesystem;

// The shipped content with a build list of the loader and the chain level (build index 1).
fs::path ChainContent() {
  const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / "content";
  const fs::path root = fs::temp_directory_path() / "velmora_combat_chain_bench";
  fs::remove_all(root);
  fs::create_directories(root);
  for (const char* entry : {"assets", "scenes", "templates", "physics_layers.json"})
    fs::create_symlink(shipped / entry, root / entry);
  std::ofstream(root / "build.json")
      << R"({"scenes": ["scenes/loader.json", "scenes/combat_chain_reaction.json"]})";
  return root;
}

engine::testing::TestWorldOptions ChainWorldOptions(std::uint64_t seed = 12345) {
  engine::testing::TestWorldOptions options;
  options.contentRoot = ChainContent();
  // The shipped templates use the types of the whole game (the slicer, the loader), so all of them.
  options.registerTypes = {&app::RegisterAllTypes};
  options.seed = seed;
  return options;
}

// Cuts the barrel nearest the player, which sets off the rest.
bool SetOffChain() {
  Exploder* first = nullptr;
  for (Exploder* b : engine::FindObjectsOfType<Exploder>())
    if (!first || b->transform().position().z < first->transform().position().z) first = b;
  if (!first || !first->sliceable) return false;
  first->sliceable->Slice(first->transform().position(), {0, 1, 0}, {});
  return true;
}

// 300 pieces of earlier cuts lying around the arena: 150 targets cut, then left until they lie
// still. Returns the seconds that took.
double LeavePiecesAround(engine::testing::TestWorld& world, engine::GameObject& target) {
  const SliceImpactData impact{120, 0.6f, 2.5f, 3};
  for (int i = 0; i < 150; ++i) {
    const engine::Vector3 at(-5.4f + 0.77f * (i % 15), 0.5f, -9.0f + 1.0f * (i / 15));
    engine::GameObject& copy = engine::Instantiate(target, at, engine::IdentityRotation());
    copy.GetComponent<Sliceable>()->Slice(at, engine::Normalized(engine::Vector3(0.3f, 1, 0.2f)),
                                          impact);
  }
  return bench::StepUntilPiecesRest(world);
}

// The frame in which the chain goes off, in a freshly loaded level that has run a few frames; with
// `amongPieces`, 300 pieces of earlier cuts lie around it (150 targets cut and left to settle
// before each blast, not timed).
void RunBlastFrames(benchmark::State& state, bool amongPieces) {
  engine::testing::TestWorld world(ChainWorldOptions());
  auto loaded = world.runtime().content().LoadTemplate("templates/target.json");
  if (!loaded) {
    state.SkipWithError("the target template does not load");
    return;
  }
  bench::FrameTimes frames(state);
  double settled = 0;
  for (auto _ : state) {
    if (!world.LoadScene(1)) {
      state.SkipWithError("the level does not load");
      return;
    }
    if (amongPieces) {
      world.Step();
      settled = std::max(settled, LeavePiecesAround(world, *loaded.value));
    } else {
      world.Step(5);
    }
    bool chain = false;
    frames.Time([&] {
      chain = SetOffChain();
      world.Step();
    });
    if (!chain) {
      state.SkipWithError("no barrel in the level");
      return;
    }
  }
  frames.Report();
  state.counters["bodies"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
  if (amongPieces) state.counters["settled_s"] = settled;
}

void BM_ChainBlastFrame(benchmark::State& state) {
  RunBlastFrames(state, false);
}
void BM_ChainBlastFrameAmongPieces(benchmark::State& state) {
  RunBlastFrames(state, true);
}

// Every frame of the 3 s from the blast on, timed one by one; the blast frame is the first.
void TimeFramesFromTheBlast(benchmark::State& state, engine::testing::TestWorld& world) {
  if (!SetOffChain()) {
    state.SkipWithError("no barrel in the level");
    return;
  }
  bench::FrameTimes frames(state);
  for (auto _ : state) frames.Time([&] { world.Step(); });
  frames.Report();
}

// What a player feels on the heaviest level: the frames from the blast on with 300 pieces of
// earlier cuts lying around (set up as above, not timed). settled_s: how long the pile took to
// come to rest before the blast.
void BM_ChainLevelFramesAmongPieces(benchmark::State& state) {
  // Each run its own seed: the spins of the cut pieces, and so the whole pile, differ.
  static std::uint64_t run = 0;
  engine::testing::TestWorld world(ChainWorldOptions(12345 + run++));
  auto loaded = world.runtime().content().LoadTemplate("templates/target.json");
  if (!loaded || !world.LoadScene(1)) {
    state.SkipWithError("the level or the target template does not load");
    return;
  }
  world.Step();
  const double settled = LeavePiecesAround(world, *loaded.value);
  TimeFramesFromTheBlast(state, world);
  state.counters["bodies"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
  state.counters["settled_s"] = settled;
}

// The same 3 s without the pieces, while the blast's own pieces fly and settle.
void BM_ChainLevelFramesAfterBlast(benchmark::State& state) {
  engine::testing::TestWorld world(ChainWorldOptions());
  if (!world.LoadScene(1)) {
    state.SkipWithError("the level does not load");
    return;
  }
  world.Step(5);
  TimeFramesFromTheBlast(state, world);
}

BENCHMARK(BM_ChainBlastFrame)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainBlastFrameAmongPieces)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Five runs, each with its own pile: the median of their percentiles, so that neither one lucky
// or unlucky pile nor one run slowed by the machine decides the figure.
BENCHMARK(BM_ChainLevelFramesAmongPieces)
    ->Iterations(180)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainLevelFramesAfterBlast)
    ->Iterations(180)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::game
