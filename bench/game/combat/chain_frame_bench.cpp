// Frames of the barrel-chain level, headless (logic and physics, no drawing): the frame in which
// one cut sets off the whole chain (five barrels, ten targets cut at once, each into two pieces
// with trails and convex bodies), and the frames after it while the pieces fly and settle.
// Counters give the median, 95th percentile and worst frame in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/game/pieces_at_rest.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"
#include "game/combat/exploder.h"
#include "game/combat/register_combat_types.h"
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
  options.registerTypes = {&RegisterCombatTypes};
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

void Percentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = ms.back();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration: the level freshly loaded and running (not timed), then the one frame in which
// the chain goes off.
void BM_ChainBlastFrame(benchmark::State& state) {
  engine::testing::TestWorld world(ChainWorldOptions());
  std::vector<double> ms;
  for (auto _ : state) {
    if (!world.LoadScene(1)) {
      state.SkipWithError("the level does not load");
      return;
    }
    world.Step(5);
    const auto start = std::chrono::steady_clock::now();
    if (!SetOffChain()) {
      state.SkipWithError("no barrel in the level");
      return;
    }
    world.Step();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  Percentiles(state, ms);
  state.counters["bodies"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
}

// The same frame with 300 pieces of earlier cuts lying around the arena (150 targets cut and left
// to settle before each blast, not timed).
void BM_ChainBlastFrameAmongPieces(benchmark::State& state) {
  engine::testing::TestWorld world(ChainWorldOptions());
  auto loaded = world.runtime().content().LoadTemplate("templates/target.json");
  if (!loaded) {
    state.SkipWithError("the target template does not load");
    return;
  }
  std::vector<double> ms, settled;
  for (auto _ : state) {
    if (!world.LoadScene(1)) {
      state.SkipWithError("the level does not load");
      return;
    }
    world.Step();
    settled.push_back(LeavePiecesAround(world, *loaded.value));
    const auto start = std::chrono::steady_clock::now();
    if (!SetOffChain()) {
      state.SkipWithError("no barrel in the level");
      return;
    }
    world.Step();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  Percentiles(state, ms);
  state.counters["bodies"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
  state.counters["settled_s"] = *std::max_element(settled.begin(), settled.end());
}

// What a player feels on the heaviest level: every frame of the 3 s from the blast on, with 300
// pieces of earlier cuts lying around (set up as above, not timed); the blast frame is the first.
// settled_s: how long the pile took to come to rest before the blast.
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
  if (!SetOffChain()) {
    state.SkipWithError("no barrel in the level");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.Step();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  Percentiles(state, ms);
  state.counters["bodies"] =
      static_cast<double>(engine::FindObjectsOfType<engine::Rigidbody>().size());
  state.counters["settled_s"] = settled;
}

// The 3 s after the blast, frame by frame, while the pieces fly and settle.
void BM_ChainLevelFramesAfterBlast(benchmark::State& state) {
  engine::testing::TestWorld world(ChainWorldOptions());
  if (!world.LoadScene(1)) {
    state.SkipWithError("the level does not load");
    return;
  }
  world.Step(5);
  if (!SetOffChain()) {
    state.SkipWithError("no barrel in the level");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.Step();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1e3);
  }
  Percentiles(state, ms);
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
