// Path planning and cut carving on an arena of the game's size: 30 x 30 m at 0.25 m cells with a
// dozen box obstacles.

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/game_object.h"
#include "engine/packages/navigation/nav_grid.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/physics/box_collider.h"
#include "engine/runtime.h"

namespace velmora::engine {
namespace {

NavGrid Arena() {
  NavGrid grid({-15, 0, -15}, 120, 120, 0.25f);
  grid.FillRect({-15, -15}, {15, 15}, true, 0.0f);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-12.0f, 12.0f), extent(0.5f, 2.5f);
  for (int i = 0; i < 12; ++i) {
    const Vector2 c{place(random), place(random)};
    const Vector2 h{extent(random), extent(random)};
    grid.FillRect(c - h, c + h, false, 0.0f);
  }
  return grid;
}

void BM_PathAcrossTheArena(benchmark::State& state) {
  NavGrid grid = Arena();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-14.0f, 14.0f);
  std::vector<std::pair<Vector3, Vector3>> queries;
  for (int i = 0; i < 64; ++i)
    queries.push_back({{place(random), 0, place(random)}, {place(random), 0, place(random)}});
  std::vector<Vector3> corners;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& q = queries[i++ % queries.size()];
    benchmark::DoNotOptimize(grid.FindPath(q.first, q.second, corners));
    benchmark::DoNotOptimize(corners.data());
  }
}
BENCHMARK(BM_PathAcrossTheArena)->Unit(benchmark::kMicrosecond);

// A held blade's cut following the character: the old footprint given back, the new one carved.
void BM_MoveACut(benchmark::State& state) {
  NavGrid grid = Arena();
  std::vector<NavCell> cells;
  float x = -10.0f;
  for (auto _ : state) {
    grid.Uncarve(cells);
    x = x > 10.0f ? -10.0f : x + 0.2f;
    cells =
        grid.CellsUnder({.center = {x, 0.0f}, .halfExtents = {0.75f, 0.75f}, .circle = true}, 0.4f);
    grid.Carve(cells);
  }
}
BENCHMARK(BM_MoveACut)->Unit(benchmark::kMicrosecond);

// Baking the same arena from its colliders, as a level does once when it starts.
void BM_BakeTheArenaFromColliders(benchmark::State& state) {
  Runtime runtime;
  GameObject& floor = GameObject::Create("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().SetSize({30, 1, 30});
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-12.0f, 12.0f), extent(1.0f, 5.0f);
  for (int i = 0; i < 12; ++i) {
    GameObject& box = GameObject::Create("Box");
    box.transform().SetPosition({place(random), 1.0f, place(random)});
    box.AddComponent<BoxCollider>().SetSize({extent(random), 2.0f, extent(random)});
  }
  auto& surface = GameObject::Create("Navigation").AddComponent<NavMeshSurface>();
  surface.size = {30, 6, 30};
  for (auto _ : state) {
    surface.Bake();
    benchmark::DoNotOptimize(surface.grid().version());
  }
}
BENCHMARK(BM_BakeTheArenaFromColliders)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::engine
