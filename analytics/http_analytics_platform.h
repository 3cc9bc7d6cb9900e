#pragma once
// HttpAnalyticsPlatform: the analytics back end that delivers to a collector (tools/collector).
//
// A configuration asset (content type "HttpAnalyticsPlatform") that is itself the platform, listed
// in the analytics service creator's "platforms". Every call it receives becomes a DeliveryRecord
// (analytics/delivery_record.h) written to its durable queue (analytics/event_queue.h) before the
// call returns; a pump object (a behaviour that survives scene loads) delivers the queue in
// batches off the frame: every `flushSeconds` of real time or once `batchSize` records wait, on
// pause and at quit (a bounded wait there), through platform::HttpPoster.
//
// Consent decides everything: HasConsent() is true only while the tracking state the service sets
// from GDPR consent is on and `collectorUrl` is not empty. Before that nothing is queued or sent;
// when it goes off, every queued record is deleted at once, the batch under way is forgotten and
// the install gets a new random id. Answers: 2xx removes the batch from the queue; 4xx (other than
// 408 and 429) sets it aside for good (counted, never resent); anything else, or no answer, waits
// with an exponential back-off with jitter (1 s doubling to 5 min) and sends it again.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "analytics/analytics_platform.h"
#include "analytics/event_queue.h"
#include "engine/behaviour.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
class HttpPoster;
struct HttpAnswer;
}  // namespace velmora::platform

namespace velmora {

class HttpAnalyticsPlatform : public engine::ScriptableObject, public IAnalyticsPlatform {
 public:
  // Content fields.
  std::string collectorUrl;  ///< "https://collector.example/v1/events"; empty: nothing is queued
  int batchSize = 200;       ///< records per delivery (1..10000)
  float flushSeconds = 30;   ///< real seconds between deliveries while records wait
  int maxQueuedEvents = 10000;  ///< the queue's count bound
  float maxQueueDays = 30;      ///< the queue's age bound
  std::string queueFileName = "analytics-queue.sqlite";  ///< in the data folder

  HttpAnalyticsPlatform();
  ~HttpAnalyticsPlatform() override;

  [[nodiscard]] std::string Validate() const override;

  void Initialize() override;
  void SendEvent(const std::string& name, const AnalyticsData& data) override;
  void SetProperty(const std::string& name, const AnalyticsValue& value) override;
  void SendPurchaseEvent(const PurchaseEventData& purchaseData) override;
  void SetTrackingState(bool state) override;
  [[nodiscard]] bool HasConsent() const override;
  [[nodiscard]] PlatformType Type() const override { return PlatformType::Standard; }
  [[nodiscard]] std::string ToString() const override { return "HttpAnalyticsPlatform"; }

  /// The delivery step, once a frame (the pump calls it): takes an answer that came in, and
  /// starts the next batch when one is due. Never waits.
  void Pump();
  /// Starts a delivery now if records wait and none is under way (pause).
  void Flush();
  /// The run ends: delivers what waits, waiting at most `seconds` in all for answers.
  void FlushAndWait(double seconds);
  /// The page is being hidden (browser): hands the next batch to the browser's beacon.
  void SendWhileLeaving();

  /// The queue, once Initialize opened it (tests, the inspector).
  [[nodiscard]] EventQueue* queue() const { return queue_.get(); }
  /// Batches delivered, refused (4xx) and failed (sent again later) since the start.
  struct Counts {
    std::size_t delivered = 0, refused = 0, failed = 0;
  };
  [[nodiscard]] const Counts& counts() const { return counts_; }

  static void Reflect(platform::TypeBuilder<HttpAnalyticsPlatform>& type);

 private:
  void Queue(DeliveryKind kind, const std::string& name, nlohmann::ordered_json data);
  DeliveryRecord Stamp(DeliveryKind kind, const std::string& name, nlohmann::ordered_json data) const;
  bool StartBatch();
  void RecordTrackingOnce();
  void Take(const platform::HttpAnswer& answer);
  double Now() const;

  std::unique_ptr<EventQueue> queue_;
  std::unique_ptr<platform::HttpPoster> poster_;
  std::optional<QueuedBatch> inFlight_;
  bool tracking_ = false;
  bool trackingRecorded_ = false;
  bool queueFailed_ = false;
  std::string session_;
  std::int64_t lastFlush_ = 0;   // real milliseconds since start of the last delivery's start
  double nextAttempt_ = 0;       // real seconds since start before which nothing is sent
  int failures_ = 0;
  Counts counts_;
  std::mt19937 jitter_;
  engine::Handle<engine::Behaviour> pump_;
};

/// Drives an HttpAnalyticsPlatform from the frame loop: Update pumps, a pause flushes, quit
/// delivers what waits. Made by the platform on its first Initialize; survives scene loads.
class AnalyticsDeliveryPump : public engine::Behaviour {
 public:
  /// The platform; empty once it is gone (a platform made in code may go before its pump).
  engine::Handle<HttpAnalyticsPlatform> platform;

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};

}  // namespace velmora
