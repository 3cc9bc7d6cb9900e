#pragma once

#include <memory>
#include <vector>

#include "analytics/analytics_settings.h"
#include "core/service.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

// Creator asset of the analytics service (content type "AnalyticsServiceCreator"). Its
// "platforms" are configuration assets that are analytics platforms themselves (the shipped one
// is an HttpAnalyticsPlatform with no collector address until a studio sets one, so it queues and
// sends nothing); without any, the service fans out to nobody while the bookkeeping (properties,
// play time, saved record, tracking-state log lines) still runs.
class AnalyticsServiceCreator : public ServiceCreator {
 public:
  // Content field "settings". Not owned.
  AnalyticsSettings* settings = nullptr;
  // Content field "platforms": assets that implement IAnalyticsPlatform, in fan-out order. Not
  // owned: assets live as long as the content store, beyond every service.
  std::vector<engine::ScriptableObject*> platforms;

  // A new AnalyticsService over `settings` with the platforms (ArgumentNoneError without
  // settings; a listed asset that is no analytics platform is a configuration error).
  [[nodiscard]] std::shared_ptr<IVelmoraService> CreateService() override;

  static void Reflect(platform::TypeBuilder<AnalyticsServiceCreator>& type);
};

class IAnalyticsPlatform;
// The analytics platforms among `assets`, shared without ownership; raises a configuration error
// naming the first asset that is none.
[[nodiscard]] std::vector<std::shared_ptr<IAnalyticsPlatform>> PlatformsOf(
    const std::vector<engine::ScriptableObject*>& assets);

}  // namespace velmora
