// The cost of one cut of a closed, concave mesh of about 10,000 triangles (a torus), with the slicer
// and the output meshes reused as the game reuses them. "allocs/cut" counts heap allocations per cut
// after the warm-up cut.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "engine/mesh/mesh.h"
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

// Cap cost by section size: the walls of a prism whose outline is a wavy ring of points with four
// round holes, cut straight across, so that the section has `points` outline points in all. Only the
// walls are built: the cut never reaches the ends, and the walls alone give the same section.
namespace {

Mesh MakeWalls(int points) {
  Mesh m;
  m.submeshes.resize(1);
  auto addLoop = [&](int count, float cx, float cz, float radius, float wave, bool hole) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    for (int i = 0; i < count; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
      const float r = radius * (1.0f + wave * std::sin(37.0f * a));
      for (float y : {-1.0f, 1.0f}) m.positions.push_back({cx + r * std::cos(a), y, cz + r * std::sin(a)});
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
  const int holePoints = points / 16;
  addLoop(points - 4 * holePoints, 0, 0, 4.0f, 0.05f, false);
  addLoop(holePoints, 1.5f, 0, 0.8f, 0.1f, true);
  addLoop(holePoints, -1.5f, 0, 0.8f, 0.1f, true);
  addLoop(holePoints, 0, 1.5f, 0.8f, 0.1f, true);
  addLoop(holePoints, 0, -1.5f, 0.8f, 0.1f, true);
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
