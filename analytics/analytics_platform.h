#pragma once
// IAnalyticsPlatform: one analytics back end behind the analytics service.
//
// The service's handler calls a platform only on the main thread. It reads HasConsent() anew
// before every event, property and purchase, and Type() to choose who receives a call. Errors:
// an exception from Initialize or SendPurchaseEvent is logged and contained; one from SendEvent,
// SetProperty or SetTrackingState reaches the caller of the service operation.

#include <string>

#include "analytics/analytics_data.h"
#include "analytics/platform_type.h"

namespace velmora {

class PurchaseEventData;

class IAnalyticsPlatform {
 public:
  virtual ~IAnalyticsPlatform() = default;

  // Prepares the back end; called by every StartTracking of the service.
  virtual void Initialize() = 0;
  // One event. Only called while HasConsent() is true. `data` is the caller's dictionary, the
  // same object for every platform of one fan-out; valid during the call only.
  virtual void SendEvent(const std::string& name, const AnalyticsData& data) = 0;
  // One user property. Only called while HasConsent() is true.
  virtual void SetProperty(const std::string& name, const AnalyticsValue& value) = 0;
  // One valid purchase record. Only called while HasConsent() is true.
  virtual void SendPurchaseEvent(const PurchaseEventData& purchaseData) = 0;
  // Switches the back end's own tracking on or off; called whatever HasConsent() says.
  virtual void SetTrackingState(bool state) = 0;

  // Whether the back end may receive events, properties and purchases now.
  [[nodiscard]] virtual bool HasConsent() const = 0;
  [[nodiscard]] virtual PlatformType Type() const = 0;

  // The display text used in log lines; by default the class name without namespaces.
  [[nodiscard]] virtual std::string ToString() const;
};

}  // namespace velmora
