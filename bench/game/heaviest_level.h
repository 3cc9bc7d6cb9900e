#pragma once
// The scene of the level frame benchmarks (the Google Benchmark one and the browser's benchmark
// page): the last level with 150 targets cut across the arena, 300 pieces left until they lie
// still. CutTargetAt adds one more cut target during the timed frames.

#include <filesystem>

#include "bench/game/pieces_at_rest.h"
#include "engine/engine.h"
#include "engine/testing/test_world.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "platform/errors/result.h"

namespace velmora::bench {

inline constexpr int kHeaviestLevel = 5;

// A copy of the one-hit target template at `position`, cut at once by a slanted plane.
inline void CutTargetAt(engine::GameObject& original, engine::Vector3 position,
                        const game::SliceImpactData& impact) {
  engine::GameObject& copy = engine::Instantiate(original, position, engine::IdentityRotation());
  copy.GetComponent<game::Sliceable>()->Slice(
      position, engine::Normalized(engine::Vector3(0.3f, 1, 0.2f)), impact);
}

struct HeaviestLevel {
  engine::GameObject* target = nullptr;  // the template cut by CutTargetAt
  game::SliceImpactData impact;
  double settledSeconds = 0;  // game time the 300 pieces took to come to rest (SetUpHeaviestLevel)
};

// Loads the level into `world` with the target template; a failure when the level or the
// template does not load.
inline platform::Result<HeaviestLevel> LoadHeaviestLevel(engine::testing::TestWorld& world) {
  if (!world.LoadScene(kHeaviestLevel)) return platform::Fail("the level does not load");
  auto loaded = world.runtime().content().LoadTemplate("templates/target.json");
  if (!loaded) return platform::Fail("the target template does not load");
  HeaviestLevel level;
  level.target = loaded.value;
  level.impact = engine::FindObjectOfType<game::Slicer>()->impactData;
  return level;
}

// LoadHeaviestLevel, then the 300 pieces laid down and left until they lie still.
inline platform::Result<HeaviestLevel> SetUpHeaviestLevel(engine::testing::TestWorld& world) {
  platform::Result<HeaviestLevel> loaded = LoadHeaviestLevel(world);
  if (!loaded) return loaded;
  HeaviestLevel& level = loaded.value();
  for (int i = 0; i < 150; ++i)
    CutTargetAt(*level.target, {-6.0f + 0.8f * (i % 15), 0.5f, -8.0f + 1.6f * (i / 15)},
                level.impact);
  level.settledSeconds = StepUntilPiecesRest(world);
  return loaded;
}

}  // namespace velmora::bench
