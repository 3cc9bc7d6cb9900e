/*
 * Turns analytics calls into stamped records in a durable queue and posts them to the collector in
 * compressed batches. Queue stamps and pushes a record; later Pump, Flush or FlushAndWait has
 * StartBatch peek at a batch, post it and keep it in inFlight_. The answer reaches Take, which
 * removes the batch, sets it aside or schedules a retry. Records thus leave the queue on the
 * answer and not on sending, so a lost post is simply sent again. Initialize and
 * SetTrackingState(true) may come in either order, but both are needed before a record is queued.
 */
#include "analytics/http_analytics_platform.h"

#include <algorithm>
#include <chrono>

#include "analytics/analytics_json.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "persistence/zip_utility.h"
#include "platform/net/http_poster.h"
#include "platform/registry/type_registry.h"
#include "sdk/facebook/json_value.h"
#include "time/unbiased_time.h"

namespace velmora {

namespace {

constexpr double kRequestSeconds = 15;
constexpr double kMaxBackOffSeconds = 300;
constexpr const char* kContentType = "application/gzip";

// Wall-clock time, which can jump when the device clock is changed. It dates records and is the
// "now" handed to the queue, while delivery timing uses Now().
std::int64_t DeviceMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A device whose clock says 1999 must not make its records ones the collector refuses.
std::int64_t Plausible(std::int64_t ms) {
  return std::clamp(ms, kEarliestRecordMs, kLatestRecordMs);
}

// ZipStream compresses `bytes` in place. The returned string holds binary data that may contain
// zero bytes, so its size counts and it must not be handled as a C string.
std::string Body(const QueuedBatch& batch) {
  std::vector<std::uint8_t> bytes(batch.lines.begin(), batch.lines.end());
  ZipUtility::ZipStream(bytes, 1 << 16);
  return std::string(bytes.begin(), bytes.end());
}

// Decides between sending again and setting aside: 503 or 429 gives true, 404 or 302 gives false.
bool Retryable(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

}  // namespace

// Seeded per instance so that devices which failed together do not all retry at the same moment.
HttpAnalyticsPlatform::HttpAnalyticsPlatform() : jitter_(std::random_device{}()) {}

// Defined here because the header only forward-declares HttpPoster, and unique_ptr needs the
// complete type to delete it.
HttpAnalyticsPlatform::~HttpAnalyticsPlatform() = default;

// Returns the first problem found, or an empty string when the fields are usable. The casts of
// batchSize and maxQueuedEvents to size_t elsewhere rely on these lower bounds.
std::string HttpAnalyticsPlatform::Validate() const {
  if (!collectorUrl.empty() && !collectorUrl.starts_with("http://") &&
      !collectorUrl.starts_with("https://"))
    return "collectorUrl must be an http:// or https:// address (or empty)";
  if (batchSize < 1 || batchSize > static_cast<int>(kMaxBatchRecords))
    return "batchSize must be 1..10000";
  // Written as a negated comparison so that NaN is refused too; `flushSeconds < 1` would let it
  // through. The maxQueueDays test does the same.
  if (!(flushSeconds >= 1)) return "flushSeconds must be at least 1";
  if (maxQueuedEvents < 1) return "maxQueuedEvents must be at least 1";
  if (!(maxQueueDays > 0)) return "maxQueueDays must be above 0";
  if (queueFileName.empty() || queueFileName.find('/') != std::string::npos ||
      queueFileName.find('\\') != std::string::npos || queueFileName == "." ||
      queueFileName == "..")
    return "queueFileName must be a plain file name in the data folder";
  return {};
}

void HttpAnalyticsPlatform::Initialize() {
  // An open queue makes a repeated call do nothing, and a failed open is not tried again, so its
  // error is logged once.
  if (collectorUrl.empty() || queue_ || queueFailed_) return;
  auto opened = EventQueue::Open(engine::Application::persistentDataPath() / queueFileName,
                                 QueueLimits{static_cast<std::size_t>(maxQueuedEvents), maxQueueDays});
  if (!opened) {
    queueFailed_ = true;
    engine::Debug::LogError("[Analytics] " + opened.error() + "; nothing will be delivered");
    return;
  }
  queue_ = std::move(opened).value();
  // Must be set before RecordTrackingOnce below, which may stamp the first record with it.
  session_ = NewRecordId();
  poster_ = std::make_unique<platform::HttpPoster>();
  if (!pump_.Get()) {
    engine::GameObject& object = engine::GameObject::Create("HttpAnalyticsDelivery");
    AnalyticsDeliveryPump& pump = object.AddComponent<AnalyticsDeliveryPump>();
    pump.platform = engine::Handle<HttpAnalyticsPlatform>(this);
    engine::Object::DontDestroyOnLoad(object);
    pump_ = engine::Handle<engine::Behaviour>(pump);
  }
  RecordTrackingOnce();  // consent may have come before the queue was open
}

// True also guarantees that queue_ can be dereferenced, and poster_ as well, since Initialize
// creates both together. StartBatch relies on this.
bool HttpAnalyticsPlatform::HasConsent() const {
  return tracking_ && !collectorUrl.empty() && queue_ != nullptr;
}

DeliveryRecord HttpAnalyticsPlatform::Stamp(DeliveryKind kind, const std::string& name,
                                            nlohmann::ordered_json data) const {
  DeliveryRecord r;
  r.id = NewRecordId();
  r.session = session_;
  r.app = engine::Application::version().substr(0, kMaxRecordTextBytes);
  r.platform = std::string(engine::RuntimePlatformName(engine::Application::platform()));
  r.kind = kind;
  r.name = name.empty() ? "(unnamed)" : name.substr(0, kMaxRecordNameBytes);
  // Data that is not an object, such as the null made by the {} that StartBatch passes, becomes an
  // empty object.
  r.data = data.is_object() ? std::move(data) : nlohmann::ordered_json::object();
  if (r.data.dump().size() > kMaxRecordDataBytes)
    r.data = {{"truncated", true}};  // the collector would refuse the whole batch
  r.deviceMs = Plausible(DeviceMs());
  r.clockMs = r.deviceMs;
  if (const UnbiasedTime* clock = UnbiasedTime::FindInstance()) {
    // A clock that has no time yet (0001-01-01 until its first cycle ends) says nothing: the
    // record then carries the device's time, untrusted, rather than a made-up 2000-01-01.
    const std::int64_t ms =
        (clock->UtcNow().Ticks() - platform::DateTime::UnixEpochTicks) / 10'000;
    if (ms >= kEarliestRecordMs && ms <= kLatestRecordMs) {
      r.clockMs = ms;
      r.clockTrusted = clock->ConfidenceIsHigh();
    }
  }
  return r;
}

void HttpAnalyticsPlatform::Queue(DeliveryKind kind, const std::string& name,
                                  nlohmann::ordered_json data) {
  // Without consent the call is dropped, not held back for later.
  if (!HasConsent()) return;
  if (auto pushed = queue_->Push(Stamp(kind, name, std::move(data)), DeviceMs()); !pushed)
    engine::Debug::LogError("[Analytics] " + pushed.error());
}

void HttpAnalyticsPlatform::SendEvent(const std::string& name, const AnalyticsData& data) {
  Queue(DeliveryKind::Event, name, AnalyticsDataJson(data));
}

void HttpAnalyticsPlatform::SetProperty(const std::string& name, const AnalyticsValue& value) {
  // The value is wrapped in an object because Stamp would replace a bare number or string with {}.
  Queue(DeliveryKind::Property, name, {{"value", facebook::ValueToJson(value)}});
}

void HttpAnalyticsPlatform::SendPurchaseEvent(const PurchaseEventData& purchaseData) {
  nlohmann::ordered_json data = PurchaseJson(purchaseData);
  // The product id is copied out before `data` is moved into Queue. It names the record, with
  // "purchase" standing in when it is not a string.
  const std::string product =
      data["productId"].is_string() ? data["productId"].get<std::string>() : "purchase";
  Queue(DeliveryKind::Purchase, product, std::move(data));
}

// Called from both Initialize and SetTrackingState, so the record is written by whichever
// completes the consent conditions. The flag is cleared when tracking goes off, so a new consent
// is recorded again.
void HttpAnalyticsPlatform::RecordTrackingOnce() {
  if (trackingRecorded_ || !HasConsent()) return;
  trackingRecorded_ = true;
  Queue(DeliveryKind::Tracking, "tracking", {{"state", true}});
}

void HttpAnalyticsPlatform::SetTrackingState(bool state) {
  if (state) {
    tracking_ = true;
    RecordTrackingOnce();
    return;
  }
  trackingRecorded_ = false;
  // Rejected batches count as held data too, so they are also cleared when consent is off.
  const bool held = queue_ && (queue_->Count() > 0 || queue_->RejectedCount() > 0);
  // Consent that was on is withdrawn even when every record has arrived: the install id must go,
  // or what this device sends after a new consent would be linked to what it sent before.
  const bool withdrawn = tracking_;
  tracking_ = false;
  if (!held && !withdrawn && !inFlight_) return;
  // Withdrawn: what waits goes now, and the answer to a batch already on its way is ignored.
  inFlight_.reset();
  if (queue_) {
    if (auto cleared = queue_->Clear(); !cleared)
      engine::Debug::LogError("[Analytics] " + cleared.error());
  }
}

double HttpAnalyticsPlatform::Now() const { return engine::Time::realtimeSinceStartup(); }

// Returns true only when a post was started. Pending drops alone are enough to go ahead, so that
// losses are reported even with no record waiting.
bool HttpAnalyticsPlatform::StartBatch() {
  if (!HasConsent() || poster_->Busy() || (queue_->Count() == 0 && queue_->PendingDrops() == 0))
    return false;
  auto batch = queue_->Peek(static_cast<std::size_t>(batchSize),
                            Stamp(DeliveryKind::Dropped, "dropped", {}), DeviceMs());
  if (!batch) {
    engine::Debug::LogError("[Analytics] " + batch.error());
    return false;
  }
  if (batch.value().count == 0) return false;
  std::string body = Body(batch.value());
  if (!poster_->Start(collectorUrl, std::move(body), kContentType, kRequestSeconds)) return false;
  // Set only after Start succeeded. Until Take gets the answer the records also remain in the
  // queue, so quitting meanwhile leaves them for the next run.
  inFlight_ = std::move(batch).value();
  lastFlush_ = static_cast<std::int64_t>(Now() * 1000);
  return true;
}

void HttpAnalyticsPlatform::Take(const platform::HttpAnswer& answer) {
  if (!inFlight_ || !queue_) return;  // forgotten: consent went while it was on its way
  // Moved out and reset first, so that no path below leaves a finished batch marked as under way.
  const QueuedBatch batch = std::move(*inFlight_);
  inFlight_.reset();
  if (answer.status >= 200 && answer.status < 300) {
    failures_ = 0;
    ++counts_.delivered;
    if (auto removed = queue_->Remove(batch); !removed)
      engine::Debug::LogError("[Analytics] " + removed.error());
    return;
  }
  if (!Retryable(answer.status)) {
    ++counts_.refused;
    engine::Debug::LogError("[Analytics] the collector refused a batch of " +
                            std::to_string(batch.count) + " records (" +
                            std::to_string(answer.status) + " " + answer.body.substr(0, 200) +
                            "); it is kept aside and not sent again");
    if (auto rejected = queue_->Reject(batch); !rejected)
      engine::Debug::LogError("[Analytics] " + rejected.error());
    return;
  }
  ++counts_.failed;
  ++failures_;
  // The ceiling doubles with each failure in a row and the wait is drawn from its upper half: the
  // 1st gives 0.5 to 1 s, the 4th 4 to 8 s, the 10th 150 to 300 s (512 capped). Limiting the
  // exponent to 9 keeps the shift from overflowing.
  const double ceiling =
      std::min(kMaxBackOffSeconds, static_cast<double>(1 << std::min(failures_ - 1, 9)));
  nextAttempt_ = Now() + std::uniform_real_distribution<double>(ceiling / 2, ceiling)(jitter_);
}

void HttpAnalyticsPlatform::Pump() {
  if (!poster_) return;
  // Polled before the consent check, so a post whose consent was withdrawn still finishes and
  // frees the poster.
  if (poster_->Busy()) {
    if (auto answer = poster_->Poll()) Take(*answer);
    return;
  }
  if (!HasConsent() || Now() < nextAttempt_) return;
  const std::size_t waiting = queue_->Count();
  const bool full = waiting >= static_cast<std::size_t>(batchSize);
  // lastFlush_ is in milliseconds and Now() in seconds. With flushSeconds 30 and a last start at
  // 12000, a partial batch is due from 42 s.
  const bool due = waiting > 0 && Now() * 1000 - static_cast<double>(lastFlush_) >= flushSeconds * 1000;
  if (full || due || queue_->PendingDrops() > 0) StartBatch();
}

// Skips the flushSeconds wait but still respects the back-off.
void HttpAnalyticsPlatform::Flush() {
  if (poster_ && !poster_->Busy() && Now() >= nextAttempt_) StartBatch();
}

// The deadline is shared by all rounds: of 2 s, a first answer after 1.5 s leaves 0.5 s for the
// next. The back-off is not consulted, as there is no later moment in this run.
void HttpAnalyticsPlatform::FlushAndWait(double seconds) {
  if (!poster_) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // A few batches at most: the rest waits in the queue for the next run.
  for (int round = 0; round < 4; ++round) {
    // A batch already under way is waited for first and uses up a round.
    if (!poster_->Busy() && !StartBatch()) return;
    const double left =
        std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    auto answer = poster_->Wait(left);
    if (!answer) return;
    Take(*answer);
    if (answer->status < 200 || answer->status >= 300) return;
  }
}

// Leaves inFlight_ and the back-off untouched.
void HttpAnalyticsPlatform::SendWhileLeaving() {
  if (!HasConsent() || !poster_ || poster_->Busy() || queue_->Count() == 0) return;
  auto batch = queue_->Peek(static_cast<std::size_t>(batchSize),
                            Stamp(DeliveryKind::Dropped, "dropped", {}), DeviceMs());
  // The records stay queued: no answer ever comes back, and the collector drops them as
  // duplicates when the next run sends them again.
  if (batch && batch.value().count > 0)
    platform::HttpPoster::SendWhileLeaving(collectorUrl, Body(batch.value()), kContentType);
}

void HttpAnalyticsPlatform::Reflect(platform::TypeBuilder<HttpAnalyticsPlatform>& type) {
  type.Base<engine::ScriptableObject>()
      .Field("collectorUrl", &HttpAnalyticsPlatform::collectorUrl)
      .Field("batchSize", &HttpAnalyticsPlatform::batchSize)
      .Field("flushSeconds", &HttpAnalyticsPlatform::flushSeconds)
      .Field("maxQueuedEvents", &HttpAnalyticsPlatform::maxQueuedEvents)
      .Field("maxQueueDays", &HttpAnalyticsPlatform::maxQueueDays)
      .Field("queueFileName", &HttpAnalyticsPlatform::queueFileName);
}

void AnalyticsDeliveryPump::Update() {
  if (HttpAnalyticsPlatform* p = platform.Get()) p->Pump();
}

// Flush goes first; when it starts a post, the busy poster makes SendWhileLeaving return. During a
// back-off Flush does nothing and the beacon can still go out.
void AnalyticsDeliveryPump::OnApplicationPause(bool paused) {
  HttpAnalyticsPlatform* p = platform.Get();
  if (!p || !paused) return;
  p->Flush();
  p->SendWhileLeaving();
}

void AnalyticsDeliveryPump::OnApplicationQuit() {
  if (HttpAnalyticsPlatform* p = platform.Get()) p->FlushAndWait(2.0);
}

}  // namespace velmora
