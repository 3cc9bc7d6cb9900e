// The headless program's start, in process: every library's types registered into a fresh
// registry, then a runtime booting the first scene, one frame and the shutdown (the Core's start,
// its save on pause and quit). The save store is the memory-only one and the clock gets its time
// at once, so the figures are the CPU's part of a boot; the process as a whole (loading, syncs) is
// measured from outside.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "app/types/register_all_types.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"
#include "time/unbiased_time.h"

namespace velmora::game {
namespace {

void UseOfflineClock() {
  UnbiasedTime::ResetProgramStateForTests();
  UnbiasedTimeSettings clock;
  clock.requestNetworkTime = [](std::optional<std::string>, std::uint16_t, float) {
    std::promise<std::optional<std::int64_t>> answer;
    answer.set_value(638'500'000'000'000'000);
    return answer.get_future();
  };
  UnbiasedTime::SetDefaultSettings(std::move(clock));
}

void BM_RegisterAllTypes(benchmark::State& state) {
  for (auto _ : state) {
    platform::TypeRegistry registry;
    app::RegisterAllTypes(registry);
    benchmark::DoNotOptimize(registry);
  }
}
BENCHMARK(BM_RegisterAllTypes)->Unit(benchmark::kMicrosecond);

void BM_HeadlessBootToFirstFrame(benchmark::State& state) {
  engine::Debug::SetConsoleOutput(false);
  int code = 0;
  for (auto _ : state) {
    UseOfflineClock();
    platform::TypeRegistry registry;
    app::RegisterAllTypes(registry);
    engine::RuntimeOptions options;
    options.registry = &registry;
    options.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    engine::Runtime runtime(options);
    code |= engine::RunHeadless(runtime, engine::HeadlessOptions{.frames = 1});
  }
  engine::Debug::SetConsoleOutput(true);
  if (code != 0) state.SkipWithError("the boot failed");
}
BENCHMARK(BM_HeadlessBootToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::game
