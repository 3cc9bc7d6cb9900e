// The cost of one cut of a closed, concave mesh of about 10,000 triangles (a torus), with the slicer
// and the output meshes reused as the game reuses them. "allocs/cut" counts heap allocations per cut
// after the warm-up cut.
#include <atomic>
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
