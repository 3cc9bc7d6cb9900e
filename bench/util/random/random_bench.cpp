// Cost of the random helpers and the array front sort on collections of a level's size.

#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "engine/random.h"
#include "util/objects/array_extensions.h"
#include "util/random/random_extensions.h"
#include "util/random/random_utils.h"

namespace velmora {
namespace {

std::vector<int> Iota(std::int64_t n) {
  std::vector<int> list(static_cast<std::size_t>(n));
  std::iota(list.begin(), list.end(), 0);
  return list;
}

void BM_FisherYatesShuffle(benchmark::State& state) {
  engine::RandomGenerator rng(1);
  std::vector<int> list = Iota(state.range(0));
  for (auto _ : state) {
    // The list is not reset, so each pass shuffles the order the last one left.
    RandomUtils::Shuffle(list, rng);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FisherYatesShuffle)->Arg(16)->Arg(1024);

void BM_SpanShuffle(benchmark::State& state) {
  // This Shuffle takes no generator, so the shared engine state is seeded instead to make runs
  // repeatable.
  engine::Random::InitState(1);
  std::vector<int> list = Iota(state.range(0));
  for (auto _ : state) {
    RandomExtensions::Shuffle(list);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpanShuffle)->Arg(16)->Arg(1024);

void BM_RandomElement(benchmark::State& state) {
  engine::RandomGenerator rng(2);
  const std::vector<int> list = Iota(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(RandomUtils::RandomElement(list, rng));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RandomElement)->Arg(16)->Arg(1024);

void BM_RandomWeightedElement(benchmark::State& state) {
  engine::RandomGenerator rng(3);
  const std::vector<int> list = Iota(state.range(0));
  for (auto _ : state) {
    // The weights run from 1 to 7, so no element has weight zero; for 16 elements they add up to
    // 59.
    benchmark::DoNotOptimize(RandomUtils::RandomWeightedElement(
        list, [](int v) { return v % 7 + 1; }, rng));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RandomWeightedElement)->Arg(16)->Arg(1024);

void BM_FrontSort(benchmark::State& state) {
  std::vector<int> storage = Iota(state.range(0));
  std::vector<int*> pattern;
  // Multiples of three become null: of 16 entries, 6 are null and 10 point into storage, which
  // must therefore keep its size while pattern is in use.
  for (int& v : storage) pattern.push_back(v % 3 == 0 ? nullptr : &v);
  for (auto _ : state) {
    // A fresh copy gives every pass the same mix of nulls and pointers, even if the call before
    // rearranged its array. The copying is part of the measured time.
    std::vector<int*> arr = pattern;
    benchmark::DoNotOptimize(ArrayExtensions::FrontSort(arr));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrontSort)->Arg(16)->Arg(1024);

}  // namespace
}  // namespace velmora
