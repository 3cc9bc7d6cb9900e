/*
 * Drives play-time counting once per frame. Update fetches the service, checks the Facebook minute
 * milestones and then hands the same frame step to UpdatePlayTime. The milestone check adds the
 * step to SecondsPlayed itself, because it runs before UpdatePlayTime has been told of it.
 */
#include "analytics/analytics_time_tracker.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "analytics/analytics_service.h"
#include "core/core.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"
#include "sdk/facebook/fb.h"

namespace velmora {
namespace {

constexpr int32_t kFirstMinuteSeconds = 60;
constexpr int32_t kEndSeconds = 660;  // the end of minute 10

int32_t WholeSeconds(double seconds) {
  // Casting an out-of-range double to int32_t is undefined, so values are clamped; the negated
  // comparison also catches NaN, which ends as the minimum.
  if (!(seconds > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (seconds >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(seconds);
}

}  // namespace

void AnalyticsTimeTracker::Start() {
  engine::Object::DontDestroyOnLoad(gameObject());
  Analytics();
}

void AnalyticsTimeTracker::Update() {
  AnalyticsService* analytics = Analytics();
  if (analytics == nullptr || !analytics->IsInitialized()) return;
  const float deltaTime = engine::Time::deltaTime();
  TrackFirstTenMinutesPlayedOnFacebook(deltaTime);
  analytics->UpdatePlayTime(deltaTime);
}

void AnalyticsTimeTracker::TrackFirstTenMinutesPlayedOnFacebook(float deltaTime) {
  AnalyticsService* analytics = Analytics();
  if (analytics == nullptr) return;
  const StandardProperties& properties = analytics->standardProperties();
  const int32_t total = WholeSeconds(properties.SecondsPlayed() + static_cast<double>(deltaTime));
  // 59.5 seconds played plus a 0.6 second step gives 60, so minute 1; 659 still gives minute 10,
  // and 660 is out.
  if (total < kFirstMinuteSeconds || total >= kEndSeconds) return;
  const int32_t minute = total / 60;
  // If the next minute to log is 3, totals of 120 to 179 stay silent and 180 is reported.
  if (minute < properties.NextLoggedMinute()) return;
  facebook::FB::LogAppEvent("minutesPlayed", std::nullopt, {{"minutes", platform::Value(minute)}});
}

AnalyticsService* AnalyticsTimeTracker::Analytics() {
  Core* core = Core::Instance();
  const ServiceLocator* locator = core != nullptr ? core->services() : nullptr;
  if (locator == nullptr) {
    // Forgetting the locator too means a later Core is asked again, even if its locator has the
    // same address.
    analytics_ = nullptr;
    lookedUpIn_ = nullptr;
    return nullptr;
  }
  // Looked up anew every frame while found, so that a pointer of an earlier Core start is never
  // used; a locator without the service is asked once (its lookup logs the error once).
  if (locator != lookedUpIn_ || analytics_ != nullptr) {
    lookedUpIn_ = locator;
    analytics_ = locator->GetService<AnalyticsService>();
  }
  return analytics_;
}

void AnalyticsTimeTracker::Reflect(platform::TypeBuilder<AnalyticsTimeTracker>& type) {
  type.Base<engine::Behaviour>();
}

}  // namespace velmora
