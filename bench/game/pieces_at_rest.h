#pragma once
// For the level benchmarks: "pieces lying around" means pieces at rest, not a pile still coming
// down. Runs frames of the world until no simulated body in the arena moves any more (the physics
// has put them all to sleep), for at least one second and at most `maxSeconds`; returns the
// seconds that took. Bodies that fell out of the arena (below y = -5) do not count: a few pieces of
// a dense heap spill over the walls and fall for ever.

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"

namespace velmora::bench {

inline double StepUntilPiecesRest(engine::testing::TestWorld& world, double maxSeconds = 15.0) {
  auto stillMoving = [] {
    for (const engine::Rigidbody* body : engine::FindObjectsOfType<engine::Rigidbody>())
      if (!body->isKinematic() && !body->IsSleeping() && body->transform().position().y > -5.0f)
        return true;
    return false;
  };
  const int limit = static_cast<int>(maxSeconds * 60.0);
  int frames = 0;
  for (; frames < limit && (frames < 60 || stillMoving()); ++frames) world.Step();
  return frames / 60.0;
}

}  // namespace velmora::bench
