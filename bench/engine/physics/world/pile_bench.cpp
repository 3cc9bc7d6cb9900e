// Physics step cost of 300 convex-hull pieces dropped into a small arena and settling in a pile,
// the load after a chain of cuts. Each benchmark iteration is one fixed step of 1/50 s of the same
// pile, so the per-step figures cover the fall, the impacts and the settled rest; the counters give
// the median, 95th percentile and worst step over the run (milliseconds).

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/frame_times.h"
#include "engine/physics/world/internal/collision_shape.h"
#include "engine/physics/world/physics_world.h"

namespace velmora::engine {
namespace {

constexpr float kDt = 1.0f / 50.0f;

// A rough cut piece: a point cloud over half an ellipsoid (a few hundred points, as a mesh's).
std::vector<glm::vec3> PiecePoints(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.2f, 0.35f);
  const glm::vec3 radii(size(rng), size(rng), size(rng));
  std::vector<glm::vec3> points;
  points.reserve(300);
  while (points.size() < 300) {
    glm::vec3 p(unit(rng), std::abs(unit(rng)), unit(rng));
    const float len = glm::length(p);
    if (len < 1e-3f) continue;
    points.push_back(p / len * radii);
  }
  // The flat cut face.
  for (int i = 0; i < 16; ++i) {
    const float a = 6.2831853f * i / 16.0f;
    points.push_back({std::cos(a) * radii.x, 0.0f, std::sin(a) * radii.z});
  }
  return points;
}

void AddArena(PhysicsWorld& world) {
  ColliderDef floor;
  floor.shape.type = ShapeType::Box;
  floor.shape.size = {20.0f, 1.0f, 20.0f};
  floor.position = {0.0f, -0.5f, 0.0f};
  world.CreateCollider(floor);
  for (int side = 0; side < 4; ++side) {
    ColliderDef wall;
    wall.shape.type = ShapeType::Box;
    const bool alongX = side < 2;
    wall.shape.size = alongX ? glm::vec3(4.4f, 3.0f, 0.2f) : glm::vec3(0.2f, 3.0f, 4.4f);
    const float offset = (side % 2 == 0 ? 1.0f : -1.0f) * 2.1f;
    wall.position = alongX ? glm::vec3(0.0f, 1.5f, offset) : glm::vec3(offset, 1.5f, 0.0f);
    world.CreateCollider(wall);
  }
}

void AddPile(PhysicsWorld& world, int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  for (int i = 0; i < count; ++i) {
    const int layer = i / 36, cell = i % 36;
    BodyDef body;
    body.position = {-1.6f + 0.65f * (cell % 6), 0.5f + 0.6f * layer, -1.6f + 0.65f * (cell / 6)};
    body.rotation = glm::angleAxis(angle(rng), glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f)));
    const BodyHandle h = world.CreateBody(body);
    ColliderDef col;
    col.shape.type = ShapeType::ConvexHull;
    col.shape.points = PiecePoints(rng);
    col.position = body.position;
    col.rotation = body.rotation;
    col.body = h;
    world.CreateCollider(col);
  }
}

void BM_PileStep(benchmark::State& state) {
  PhysicsWorld world;
  AddArena(world);
  AddPile(world, static_cast<int>(state.range(0)));
  bench::FrameTimes steps(state);
  double settledAt = -1;
  for (auto _ : state) {
    steps.Time([&] { world.Step(kDt); });
    if (settledAt < 0 && world.AwakeBodyCount() == 0) settledAt = steps.count() * kDt;
  }
  steps.Report();
  state.counters["awake_at_end"] = world.AwakeBodyCount();
  state.counters["asleep_after_s"] = settledAt;
  state.counters["touching_pairs"] = world.Stats().touchingPairs;
}
// 500 steps: 10 s of game time from the drop to a settled pile.
BENCHMARK(BM_PileStep)->Arg(300)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SimplifyHull(benchmark::State& state) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<glm::vec3> points(static_cast<size_t>(state.range(0)));
  for (glm::vec3& p : points)
    p = glm::normalize(glm::vec3(unit(rng), unit(rng), unit(rng)) + 1e-4f);
  for (auto _ : state) {
    auto hull = detail::SimplifyConvexHull(points);
    benchmark::DoNotOptimize(hull.vertices.data());
  }
}
BENCHMARK(BM_SimplifyHull)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::engine
