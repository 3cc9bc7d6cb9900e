/*
 * Builds the analytics service from an asset whose settings field is described through reflection.
 */
#include "analytics/analytics_service_creator.h"

#include "analytics/analytics_service.h"
#include "platform/registry/type_registry.h"

namespace velmora {

std::shared_ptr<IVelmoraService> AnalyticsServiceCreator::CreateService() {
  return std::make_shared<AnalyticsService>(settings);
}

void AnalyticsServiceCreator::Reflect(platform::TypeBuilder<AnalyticsServiceCreator>& type) {
  // Content refers to the field by this text, so it must not follow a rename of the member.
  type.Base<ServiceCreator>().Field("settings", &AnalyticsServiceCreator::settings);
}

}  // namespace velmora
