#pragma once
// AnalyticsHandler: the fan-out of the analytics service to its platforms (internal to the
// analytics subsystem; the service owns it).
//
// The platform list is fixed at construction, in the given order. Every fan-out first selects its
// platforms, then calls them in that order; HasConsent() is read before each call that needs
// consent. In development builds with logging on (AnalyticsSettings::LogAnalyticsEvents) every
// fan-out writes one "[Analytics] ..." information line under "AnalyticsCore".
//
// Failures: Initialize and SendPurchaseEvent of a platform are contained (an error line with the
// exception's message, then the next platform); SendEvent, SetProperty and SetTrackingState
// exceptions end the fan-out and reach the caller. Main thread only.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/analytics_data.h"
#include "analytics/analytics_platform.h"
#include "analytics/analytics_settings.h"
#include "analytics/platform_type.h"
#include "engine/object.h"

namespace velmora {

class PurchaseEventData;

class AnalyticsHandler {
 public:
  static constexpr std::string_view kLogCategory = "AnalyticsCore";

  // `settings` is not owned (a settings asset, or the service's own); null platforms are a
  // programmer error.
  AnalyticsHandler(engine::Handle<AnalyticsSettings> settings,
                   std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms);

  // Initialize() on every platform in order; a failing platform is logged and skipped.
  void InitializePlatforms();

  // The event (property) to every platform of `type` that has consent, in order.
  void SendEvent(const std::string& name, const AnalyticsData& data, PlatformType type);
  void SetProperty(const std::string& name, const AnalyticsValue& value, PlatformType type);

  // A valid record to every platform with consent, whatever its type. Null: error line "Purchase
  // event data is null, won't send event."; invalid: dropped without a line.
  void SendPurchaseEvent(const PurchaseEventData* purchaseData);

  // To the one platform of class T (the type is not consulted) when it has consent. Raises
  // InvalidOperationError unless exactly one platform is a T.
  template <class T>
  void SendEventToPlatform(const std::string& name, const AnalyticsData& data) {
    IAnalyticsPlatform& platform =
        SinglePlatform([](IAnalyticsPlatform& p) { return dynamic_cast<T*>(&p) != nullptr; });
    if (!platform.HasConsent()) return;
    LogEventFor(platform, name);
    platform.SendEvent(name, data);
  }
  template <class T>
  void SetPropertyToPlatform(const std::string& name, const AnalyticsValue& value) {
    IAnalyticsPlatform& platform =
        SinglePlatform([](IAnalyticsPlatform& p) { return dynamic_cast<T*>(&p) != nullptr; });
    if (!platform.HasConsent()) return;
    LogPropertyFor(platform, name);
    platform.SetProperty(name, value);
  }

  // SetTrackingState(state) on every platform of `type`, consent or not; one log line for the
  // whole selection (also when it is empty).
  void SetTrackingStates(bool state, PlatformType type);

  // Writes "[Analytics] <logMessage> <targets joined by ", ">." unless logging is off.
  void LogAnalyticsEvent(std::string_view logMessage,
                         std::span<IAnalyticsPlatform* const> targetPlatforms) const;

  [[nodiscard]] const std::vector<std::shared_ptr<IAnalyticsPlatform>>& Platforms() const {
    return platforms_;
  }

 private:
  IAnalyticsPlatform& SinglePlatform(bool (*matches)(IAnalyticsPlatform&)) const;
  std::vector<IAnalyticsPlatform*> Select(PlatformType type) const;
  [[nodiscard]] bool Logging() const;
  void LogEventFor(IAnalyticsPlatform& platform, std::string_view name) const;
  void LogPropertyFor(IAnalyticsPlatform& platform, std::string_view name) const;

  engine::Handle<AnalyticsSettings> settings_;
  std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms_;
};

}  // namespace velmora
