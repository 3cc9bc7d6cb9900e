/*
 * Combines the stored logging flag with the build kind, and exposes the flag to content.
 */
#include "analytics/analytics_settings.h"

#include "engine/application.h"
#include "platform/registry/type_registry.h"

namespace velmora {

bool AnalyticsSettings::LogAnalyticsEvents() const {
  // Outside a debug build the stored flag has no effect, even when true.
  return engine::Application::isDebugBuild() && logAnalyticsEvents;
}

void AnalyticsSettings::Reflect(platform::TypeBuilder<AnalyticsSettings>& type) {
  type.Base<engine::ScriptableObject>().Field("logAnalyticsEvents",
                                              &AnalyticsSettings::logAnalyticsEvents);
}

}  // namespace velmora
