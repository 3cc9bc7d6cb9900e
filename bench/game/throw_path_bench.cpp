// The aim preview's cost per frame: one ThrowPath on the bank-shot level (two bumpers, walls,
// cover), for a throw that slides a long way to a bumper at full strength and for a weak one that
// comes to rest on the floor (the longest flights the preview follows), headless.

#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/types/register_all_types.h"
#include "engine/engine.h"
#include "engine/testing/test_world.h"
#include "game/non_physics_character.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/slicer.h"
#include "game/throw_path.h"

namespace velmora::game {
namespace {

void BM_ThrowPath(benchmark::State& state) {
  const float strength = static_cast<float>(state.range(0)) / 100.0f;
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  options.registerTypes = {&app::RegisterAllTypes};
  engine::testing::TestWorld world(options);
  if (!world.LoadScene(2).ok()) {
    state.SkipWithError("the level does not load");
    return;
  }
  world.Step(5);
  auto* player = engine::FindObjectOfType<NonPhysicsCharacter>();
  auto* blade = engine::FindObjectOfType<Slicer>();
  player->transform().SetPosition({3, 0, -8});
  world.Step();
  player->catcher->CollectSlicer(*blade);
  player->thrower->SetJoystickThrowDir(engine::Normalized(engine::Vector3(-8.3f, 0, 12.8f)));
  world.Step();
  const SliceThrower::ThrowPlan plan = player->thrower->PlanThrow(*blade, strength);
  std::size_t steps = 0;
  for (auto _ : state) {
    const ThrowPath path = PredictThrowPath(*blade, plan);
    steps = path.centres.size();
    benchmark::DoNotOptimize(path.contact);
  }
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_ThrowPath)->Arg(100)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::game
