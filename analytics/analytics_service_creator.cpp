/*
 * Builds the analytics service from content assets: reflection names the fields to fill, and
 * creation turns the listed assets into platform pointers in the same order.
 */
#include "analytics/analytics_service_creator.h"

#include "analytics/analytics_platform.h"
#include "analytics/analytics_service.h"
#include "platform/errors/errors.h"
#include "platform/registry/type_registry.h"

namespace velmora {

std::vector<std::shared_ptr<IAnalyticsPlatform>> PlatformsOf(
    const std::vector<engine::ScriptableObject*>& assets) {
  std::vector<std::shared_ptr<IAnalyticsPlatform>> out;
  for (engine::ScriptableObject* asset : assets) {
    if (!asset) continue;  // a missing reference fans out to nobody
    // A cast across to an unrelated base, which works only if the asset's class derives from both
    // types.
    auto* platform = dynamic_cast<IAnalyticsPlatform*>(asset);
    if (!platform)
      throw platform::ArgumentError("'" + asset->name() + "' in platforms is not an analytics platform");
    // The aliasing constructor: shared, never deleted here (the content store owns the asset).
    out.emplace_back(std::shared_ptr<void>(), platform);
  }
  return out;
}

// The platform list is converted before the constructor runs, so a wrong asset is reported ahead
// of missing settings.
std::shared_ptr<IVelmoraService> AnalyticsServiceCreator::CreateService() {
  return std::make_shared<AnalyticsService>(settings, PlatformsOf(platforms));
}

// The quoted names are the keys used in content, so renaming one breaks existing assets.
void AnalyticsServiceCreator::Reflect(platform::TypeBuilder<AnalyticsServiceCreator>& type) {
  type.Base<ServiceCreator>()
      .Field("settings", &AnalyticsServiceCreator::settings)
      .Field("platforms", &AnalyticsServiceCreator::platforms);
}

}  // namespace velmora
