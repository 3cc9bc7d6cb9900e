// What analytics costs a frame and a call: the per-frame play-time step, one event fanned out to
// several platforms (with and without the development log lines), a purchase record with its
// receipt, and the play record's save and load.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "analytics/analytics_service.h"
#include "analytics/play_time_tracker.h"
#include "analytics/purchase_event_data.h"
#include "engine/application.h"

namespace velmora {
namespace {

class NullPlatform : public IAnalyticsPlatform {
 public:
  void Initialize() override {}
  void SendEvent(const std::string&, const AnalyticsData& data) override {
    benchmark::DoNotOptimize(data.size());
  }
  void SetProperty(const std::string&, const AnalyticsValue&) override {}
  void SendPurchaseEvent(const PurchaseEventData&) override {}
  void SetTrackingState(bool) override {}
  bool HasConsent() const override { return true; }
  PlatformType Type() const override { return PlatformType::Standard; }
};

std::vector<std::shared_ptr<IAnalyticsPlatform>> Platforms(int count) {
  std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms;
  for (int i = 0; i < count; ++i) platforms.push_back(std::make_shared<NullPlatform>());
  return platforms;
}

// One frame of play time in the shipped configuration (no platform): most frames only add time.
void BM_PlayTimeFrame(benchmark::State& state) {
  AnalyticsSettings settings;
  AnalyticsService service(&settings);
  PlayTimeTracker tracker(service.handler(), service.standardProperties());
  for (auto _ : state) tracker.Update(1.0f / 60.0f);
}
BENCHMARK(BM_PlayTimeFrame);

// One event with two parameters to `range(0)` platforms; range(1) switches the log lines on.
void BM_EventFanOut(benchmark::State& state) {
  engine::Application::SetDebugBuild(state.range(1) != 0);
  AnalyticsSettings settings;
  AnalyticsHandler handler(&settings, Platforms(static_cast<int>(state.range(0))));
  const AnalyticsData data{{"level", AnalyticsValue(int32_t{3})},
                           {"placement", AnalyticsValue("shop_rv")}};
  const std::string name = "level_end";
  for (auto _ : state) handler.SendEvent(name, data, PlatformType::Standard);
  engine::Application::SetDebugBuild(true);
}
BENCHMARK(BM_EventFanOut)->Args({1, 0})->Args({1, 1})->Args({4, 0})->Args({4, 1});

// Building and checking a purchase record from a Google Play receipt.
void BM_PurchaseRecord(benchmark::State& state) {
  const std::string receipt =
      R"({"Store":"GooglePlay","TransactionID":"GPA.3372-1234-5678-90123","Payload":"{\"json\":\"{\\\"orderId\\\":\\\"GPA.3372-1234-5678-90123\\\",\\\"packageName\\\":\\\"com.velmora.spinslice\\\",\\\"productId\\\":\\\"gems_100\\\",\\\"purchaseTime\\\":1714564800000,\\\"purchaseState\\\":0}\",\"signature\":\"c2lnbmF0dXJlIG9mIHRoZSBwdXJjaGFzZQ==\"}"})";
  for (auto _ : state) {
    PurchaseEventData data(0.99, "gems_100", 1, "iap", "EUR", receipt);
    benchmark::DoNotOptimize(data.isValid);
  }
}
BENCHMARK(BM_PurchaseRecord);

// The play record as the save game writes and reads it.
void BM_PlayRecordSaveAndLoad(benchmark::State& state) {
  AnalyticsSettings settings;
  AnalyticsService service(&settings);
  StandardProperties& properties = service.standardProperties();
  properties.CreateNewSaveData();
  for (auto _ : state) {
    SaveDataWrapper block(properties.GetSaveData(), StandardProperties::kSaveDataVersion);
    properties.LoadSaveDataWrapper(block);
  }
}
BENCHMARK(BM_PlayRecordSaveAndLoad);

}  // namespace
}  // namespace velmora
