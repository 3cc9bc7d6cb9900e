#pragma once

#include <memory>

#include "analytics/analytics_settings.h"
#include "core/service.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

// Creator asset of the analytics service (content type "AnalyticsServiceCreator"). The shipped
// configuration has no analytics platform: the service it makes fans out to nobody, while the
// bookkeeping (properties, play time, saved record, tracking-state log lines) still runs.
class AnalyticsServiceCreator : public ServiceCreator {
 public:
  // Content field "settings". Not owned.
  AnalyticsSettings* settings = nullptr;

  // A new AnalyticsService over `settings` with no platform (ArgumentNoneError without settings).
  [[nodiscard]] std::shared_ptr<IVelmoraService> CreateService() override;

  static void Reflect(platform::TypeBuilder<AnalyticsServiceCreator>& type);
};

}  // namespace velmora
