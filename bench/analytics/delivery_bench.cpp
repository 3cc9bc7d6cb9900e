// What delivering analytics costs: one event queued on the frame (the service's SendCustomEvent to
// the delivering platform, which writes the record to its SQLite queue before it returns), and a
// batch of 1,000 queued records delivered to a collector on loopback (read from the queue, gzip,
// POST, the collector's check and durable store, the acknowledgement, the records removed).
//
// The collector is the one velmora-collector runs (tools/collection), served on a thread of this
// program over an SQLite store in a temporary folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analytics_service.h"
#include "analytics/http_analytics_platform.h"
#include "analytics/user_consent_service.h"
#include "analytics/user_consent_service_creator.h"
#include "core/core.h"
#include "core/core_types.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"
#include "tests/persistence/fake_preference_store.h"
#include "tests/persistence/temp_dir.h"
#include "time/unbiased_time.h"
#include "tools/collection/collector_server.h"
#include "tools/collection/event_store.h"

namespace velmora {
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

class Fixed : public ServiceCreator {
 public:
  explicit Fixed(std::shared_ptr<IVelmoraService> service) : service_(std::move(service)) {}
  std::shared_ptr<IVelmoraService> CreateService() override { return service_; }

 private:
  std::shared_ptr<IVelmoraService> service_;
};

// A collector on loopback, a runtime, and a Core whose analytics service tracks with consent
// given, its one platform the delivering one.
struct Delivery {
  explicit Delivery(std::size_t maxQueued) {
    engine::Debug::SetConsoleOutput(false);
    // A player's build: no "[Analytics]" development lines.
    engine::Application::SetDebugBuild(false);
    UseOfflineClock();
    RegisterCoreTypes(registry);
    engine::RuntimeOptions options;
    options.registry = &registry;
    runtime = std::make_unique<engine::Runtime>(options);
    engine::Application::SetPersistentDataPath(folder.path() / "data");

    store = collection::OpenEventStore("sqlite:" + (folder.path() / "events.sqlite").string())
                .value();
    server = std::make_unique<collection::CollectorServer>(*store);
    const int port = server->Bind("127.0.0.1", 0).value();
    serving = std::thread([this] { server->Run(); });
    while (!server->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    platform = std::make_shared<HttpAnalyticsPlatform>();
    platform->collectorUrl = "http://127.0.0.1:" + std::to_string(port) + "/v1/events";
    platform->batchSize = 1000;
    platform->maxQueuedEvents = static_cast<int>(maxQueued);
    analytics = std::make_shared<AnalyticsService>(
        &settings, std::vector<std::shared_ptr<IAnalyticsPlatform>>{platform});
    analyticsCreator = std::make_unique<Fixed>(analytics);
    consentCreator.settings = &consentSettings;
    core.saveSettings.secure.encrypted = false;
    core.SetPreferenceStore(&preferences);
    core.serviceCreators = {analyticsCreator.get(), &consentCreator};
    UnbiasedTime::Instance();
    runtime->Frame();
    core.Initialize();
    Core::GetService<UserConsentService>()->SetConsentStatus(ConsentTypes::GDPR, true);
    analytics->StartTracking();
  }
  ~Delivery() {
    core.Shutdown();
    server->Stop();
    serving.join();
    engine::Application::SetDebugBuild(true);
    engine::Debug::SetConsoleOutput(true);
  }

  testing::TempDir folder{"velmora-delivery-bench-"};
  platform::TypeRegistry registry;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<collection::EventStore> store;
  std::unique_ptr<collection::CollectorServer> server;
  std::thread serving;
  AnalyticsSettings settings;
  UserConsentSettings consentSettings;
  UserConsentServiceCreator consentCreator;
  std::shared_ptr<HttpAnalyticsPlatform> platform;
  std::shared_ptr<AnalyticsService> analytics;
  std::unique_ptr<Fixed> analyticsCreator;
  testing::FakePreferenceStore preferences;
  Core core;
};

const AnalyticsData& LevelWon() {
  static const AnalyticsData data{{"level", AnalyticsValue("level_3")},
                                  {"seconds", AnalyticsValue(21.5)},
                                  {"throws", AnalyticsValue(std::int32_t{5})},
                                  {"heartsLost", AnalyticsValue(std::int32_t{1})}};
  return data;
}

// One "level_won" event through the service, queued durably before the call returns. Besides the
// mean, every call is timed: p50_us, p99_us and max_us are the median, the 99th percentile and
// the slowest of single calls (the slowest are the write-ahead log's checkpoints, which write the
// queued pages into the file now and then). The queue's bound is set out of reach, so every call is a plain insert.
void BM_QueuedEventOnTheFrame(benchmark::State& state) {
  Delivery delivery(100'000'000);
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    delivery.analytics->SendCustomEvent("level_won", LevelWon());
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
  }
  if (delivery.platform->queue()->Count() < micros.size()) state.SkipWithError("records missing");
}
BENCHMARK(BM_QueuedEventOnTheFrame)->Unit(benchmark::kMicrosecond);

// 1,000 queued records delivered in one batch and acknowledged. The queue is filled outside the
// timing.
void BM_DeliverABatchOf1000(benchmark::State& state) {
  Delivery delivery(10'000);
  for (auto _ : state) {
    state.PauseTiming();
    while (delivery.platform->queue()->Count() < 1000)
      delivery.platform->SendEvent("level_won", LevelWon());
    state.ResumeTiming();
    delivery.platform->FlushAndWait(10);
    if (delivery.platform->queue()->Count() != 0) {
      state.SkipWithError("the batch was not delivered");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DeliverABatchOf1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
