#include <benchmark/benchmark.h>

#include <future>

#include "engine/testing/test_world.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

// Every request answers at once with a fixed network time.
std::future<std::optional<std::int64_t>> AnswerAtOnce(std::optional<std::string>, std::uint16_t,
                                                      float) {
  std::promise<std::optional<std::int64_t>> promise;
  promise.set_value(638'000'000'000'000'000);
  return promise.get_future();
}

UnbiasedTime& MakeClock() {
  UnbiasedTime::ResetProgramStateForTests();
  UnbiasedTimeSettings settings;
  settings.requestNetworkTime = &AnswerAtOnce;
  UnbiasedTime::SetDefaultSettings(settings);
  return UnbiasedTime::Instance();
}

// A frame of a world that holds only the clock, between refreshes: the clock's per-frame cost
// (due check, reading Now into local time) on top of an empty frame.
void BM_FrameWithClockIdle(benchmark::State& state) {
  engine::testing::TestWorld world;
  UnbiasedTime& clock = MakeClock();
  world.Step(2);  // the first answer is applied
  for (auto _ : state) {
    world.Step();
    benchmark::DoNotOptimize(clock.Now());
  }
  UnbiasedTime::ResetProgramStateForTests();
}
BENCHMARK(BM_FrameWithClockIdle);

// The same world without a clock, for comparison.
void BM_FrameEmptyWorld(benchmark::State& state) {
  engine::testing::TestWorld world;
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_FrameEmptyWorld);

// A frame that applies a finished request: each iteration starts a cycle (as regaining focus
// does) and the next frame step applies its answer and raises onTimeReceive.
void BM_FrameApplyingAnAnswer(benchmark::State& state) {
  engine::testing::TestWorld world;
  UnbiasedTime& clock = MakeClock();
  int received = 0;
  clock.onTimeReceive.Add([&received](bool, platform::DateTime) { ++received; });
  world.Step(2);
  for (auto _ : state) {
    clock.Initialize();
    world.Step();
  }
  if (received < static_cast<int>(state.iterations())) state.SkipWithError("answers not applied");
  UnbiasedTime::ResetProgramStateForTests();
}
BENCHMARK(BM_FrameApplyingAnAnswer);

}  // namespace
}  // namespace velmora
