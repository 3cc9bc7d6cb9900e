// The cost of one cut of a closed, concave mesh of about 10,000 triangles (a torus), with the slicer
// and the output meshes reused as the game reuses them. "allocs/cut" counts heap allocations per cut
// after the warm-up cut.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/mesh/mesh.h"
#include "engine/packages/mesh_slicer/cap_triangulator.h"
#include "engine/packages/mesh_slicer/mesh_slicer.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions; the matching frees are intended.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace velmora::engine;

static void BM_SliceTorus10k(benchmark::State& state) {
  const Mesh torus = MakeTorus(1.0f, 0.35f, 100, 50);  // 10,000 triangles
  MeshSlicer slicer;
  Mesh upper, lower;
  // Alternate two planes so that no cut can reuse a previous result by accident.
  const SlicePlane planes[2] = {{{0.05f, 0.02f, 0.0f}, {1.0f, 0.2f, 0.1f}},
                                {{0.0f, 0.05f, 0.03f}, {0.1f, 1.0f, 0.3f}}};
  (void)slicer.Slice(torus, planes[0], {}, upper, lower);  // warm-up: working memory grows once
  (void)slicer.Slice(torus, planes[1], {}, upper, lower);
  long before = g_allocations.load();
  long cuts = 0;
  int which = 0;
  for (auto _ : state) {
    bool ok = slicer.Slice(torus, planes[which], {}, upper, lower);
    benchmark::DoNotOptimize(ok);
    which ^= 1;
    ++cuts;
  }
  state.counters["allocs/cut"] = static_cast<double>(g_allocations.load() - before) / cuts;
  state.counters["triangles"] = static_cast<double>(torus.TriangleCount());
}
BENCHMARK(BM_SliceTorus10k)->Unit(benchmark::kMicrosecond);

// Cap cost by section size. The outline: a wavy ring of points with four round holes, `points`
// points in all. BM_CapTriangulate triangulates those loops alone. BM_CapOutline cuts the walls of a
// prism with that outline straight across: the whole cut, sides included (every wall triangle is
// cut), and a section of twice as many points, since each wall quad's diagonal adds a point on the
// straight line between two outline points (those are merged out before the sweep and fanned back).
// Only the walls are built: the cut never reaches the ends, and the walls alone give the section.
namespace {

template <typename PointFn>
void ForEachOutlineLoop(int points, PointFn loop) {
  const int holePoints = points / 16;
  loop(points - 4 * holePoints, 0.0f, 0.0f, 4.0f, 0.05f, false);
  loop(holePoints, 1.5f, 0.0f, 0.8f, 0.1f, true);
  loop(holePoints, -1.5f, 0.0f, 0.8f, 0.1f, true);
  loop(holePoints, 0.0f, 1.5f, 0.8f, 0.1f, true);
  loop(holePoints, 0.0f, -1.5f, 0.8f, 0.1f, true);
}

glm::vec2 OutlinePoint(int i, int count, float cx, float cz, float radius, float wave) {
  const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
  const float r = radius * (1.0f + wave * std::sin(37.0f * a));
  return {cx + r * std::cos(a), cz + r * std::sin(a)};
}

Mesh MakeWalls(int points) {
  Mesh m;
  m.submeshes.resize(1);
  auto addLoop = [&](int count, float cx, float cz, float radius, float wave, bool hole) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    for (int i = 0; i < count; ++i) {
      const glm::vec2 p = OutlinePoint(i, count, cx, cz, radius, wave);
      for (float y : {-1.0f, 1.0f}) m.positions.push_back({p.x, y, p.y});
    }
    for (int i = 0; i < count; ++i) {
      const uint32_t b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * ((i + 1) % count), t1 = b1 + 1;
      if (hole) {
        m.submeshes[0].insert(m.submeshes[0].end(), {b0, t1, b1, b0, t0, t1});
      } else {
        m.submeshes[0].insert(m.submeshes[0].end(), {b0, b1, t1, b0, t1, t0});
      }
    }
  };
  ForEachOutlineLoop(points, addLoop);
  return m;
}

}  // namespace

static void BM_CapOutline(benchmark::State& state) {
  const Mesh walls = MakeWalls(static_cast<int>(state.range(0)));
  MeshSlicer slicer;
  Mesh upper, lower;
  const SlicePlane plane{{0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  (void)slicer.Slice(walls, plane, {}, upper, lower);
  for (auto _ : state) {
    bool ok = slicer.Slice(walls, plane, {}, upper, lower);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["cap triangles"] = static_cast<double>(upper.submeshes.back().size() / 3);
}
BENCHMARK(BM_CapOutline)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

static void BM_CapTriangulate(benchmark::State& state) {
  std::vector<glm::dvec2> points;
  std::vector<uint32_t> starts{0};
  ForEachOutlineLoop(static_cast<int>(state.range(0)),
                     [&](int count, float cx, float cz, float radius, float wave, bool hole) {
                       for (int i = 0; i < count; ++i) {
                         points.push_back(glm::dvec2(OutlinePoint(hole ? count - i : i, count, cx, cz, radius, wave)));
                       }
                       starts.push_back(static_cast<uint32_t>(points.size()));
                     });
  CapTriangulator triangulator;
  std::vector<uint32_t> triangles;
  std::vector<CapTriangulator::Centroid> centroids;
  for (auto _ : state) {
    triangles.clear();
    triangulator.Triangulate(points, starts, 1e-7, 1e-5, triangles, centroids);
    benchmark::DoNotOptimize(triangles.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
}
BENCHMARK(BM_CapTriangulate)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
