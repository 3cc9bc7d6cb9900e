// What the framework core costs a player: the boot of the Core to Initialized (services created
// and initialised, stored save decoded), a Core frame step, and DevLog lines, kept and dropped.

#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "core/base_velmora_service.h"
#include "core/core.h"
#include "core/core_save_upgrade_listener.h"
#include "core/core_types.h"
#include "devlog/dev_log.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"
#include "tests/persistence/fake_preference_store.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

using MemoryStore = testing::FakePreferenceStore;

// A plain service that counts its frames.
class FrameService : public BaseVelmoraService<>, public IUpdatable {
 public:
  std::string ServiceKey() const override { return "Frame"; }
  void Update() override { ++frames; }
  int64_t frames = 0;
};

// The clock of a benchmark gets its time at once, without a network.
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

// A runtime, a Core with three services and the save upgrade over an encrypted, compressed store
// that already holds a save.
struct BootSetup {
  BootSetup() {
    engine::Debug::SetConsoleOutput(false);
    UseOfflineClock();
    RegisterCoreTypes(registry);
    engine::RuntimeOptions options;
    options.registry = &registry;
    runtime = std::make_unique<engine::Runtime>(options);
    core.saveSettings.secure.key1 =
        "QyAiBBsIUEgWRTMpIVUTN05DAQYuB04OGSJfGzBqCgQHPgUUHC1TYitVL1gKASlUPkRYdTofUAUfHAZaFX0iJxATJ1"
        "hR";
    core.saveSettings.secure.key2 = "velmora-spinslice-save";
    core.SetPreferenceStore(&store);
    core.serviceCreators = {&services[0], &services[1], &services[2]};
    core.onInitialize = {&upgrade};
    core.Initialize();  // writes the first save
    core.OnQuit();
  }
  ~BootSetup() {
    if (Core::Instance() == &core) core.Shutdown();
    engine::Debug::SetConsoleOutput(true);
  }

  platform::TypeRegistry registry;
  std::unique_ptr<engine::Runtime> runtime;
  MemoryStore store;
  FrameService services[3];
  CoreSaveUpgradeListener upgrade;
  Core core;
};

void BM_CoreBootToInitialized(benchmark::State& state) {
  BootSetup setup;
  for (auto _ : state) {
    setup.core.Initialize();
    benchmark::DoNotOptimize(setup.core.IsInitialized());
    state.PauseTiming();
    setup.core.Shutdown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CoreBootToInitialized);

void BM_CoreFrameStep(benchmark::State& state) {
  BootSetup setup;
  setup.core.Initialize();
  for (auto _ : state) setup.core.OnUpdate();
  benchmark::DoNotOptimize(setup.services[0].frames);
}
BENCHMARK(BM_CoreFrameStep);

void BM_DevLogDroppedFormattedLine(benchmark::State& state) {
  int frame = 0;
  for (auto _ : state) DevLog::Log("Core", "OnApplicationPause ({0}) at frame {1}", true, ++frame);
}
BENCHMARK(BM_DevLogDroppedFormattedLine);

// An error line as players' devices write it; the argument is the platform log's stack-trace mode
// for errors (1: script frames, the default; 0: none), which dominates the cost.
void BM_DevLogErrorLine(benchmark::State& state) {
  engine::Debug::SetConsoleOutput(false);
  const engine::StackTraceLogType mode =
      engine::Debug::GetStackTraceLogType(engine::LogType::Error);
  engine::Debug::SetStackTraceLogType(engine::LogType::Error,
                                      static_cast<engine::StackTraceLogType>(state.range(0)));
  for (auto _ : state) DevLog::LogError("Core", "Service of type {0} could not be found!", "X");
  engine::Debug::SetStackTraceLogType(engine::LogType::Error, mode);
  engine::Debug::SetConsoleOutput(true);
}
BENCHMARK(BM_DevLogErrorLine)->Arg(1)->Arg(0);

}  // namespace
}  // namespace velmora
