// Composite formatting with two numeric items against std::snprintf doing the same job.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/format/format.h"

namespace velmora::platform {
namespace {

void BM_CompositeTwoNumbers(benchmark::State& state) {
  const Culture& culture = Culture::Invariant();
  double value = 1234.5678;
  int count = 42;
  for (auto _ : state) {
    std::string text = Format(culture, "Score {0:F2} after {1} throws", value, count);
    benchmark::DoNotOptimize(text);
    // Both values move on in each pass, by the same steps as in the snprintf benchmark, so the two
    // format the same numbers.
    value += 0.25;
    ++count;
  }
}
BENCHMARK(BM_CompositeTwoNumbers);

void BM_SnprintfTwoNumbers(benchmark::State& state) {
  double value = 1234.5678;
  int count = 42;
  for (auto _ : state) {
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof(buffer), "Score %.2f after %d throws", value, count);
    // Building a string here matches the result of Format, so both sides pay for one. The length
    // leaves out the terminating zero.
    std::string text(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text);
    value += 0.25;
    ++count;
  }
}
BENCHMARK(BM_SnprintfTwoNumbers);

void BM_CompositeGroupedAndAligned(benchmark::State& state) {
  const Culture& culture = *Culture::Find("de-DE");
  double value = 1234567.891;
  long long big = 9876543210;
  for (auto _ : state) {
    std::string text = Format(culture, "[{0,14:N2}] [{1,-16:N0}]", value, big);
    benchmark::DoNotOptimize(text);
    value += 1.5;
    ++big;
  }
}
BENCHMARK(BM_CompositeGroupedAndAligned);

void BM_CustomPattern(benchmark::State& state) {
  const Culture& culture = Culture::Invariant();
  double value = 0.000123;
  for (auto _ : state) {
    std::string text = FormatNumber(value, "#,##0.0###", culture);
    benchmark::DoNotOptimize(text);
    value *= 1.01;
    // Growing by 1% takes the value through many magnitudes, and so digit counts, in about 3,700
    // passes before it starts again.
    if (value > 1e12) value = 0.000123;
  }
}
BENCHMARK(BM_CustomPattern);

}  // namespace
}  // namespace velmora::platform
