/*
 * Points the development analytics platforms at a given collector and puts the development creator
 * into the Core's list. All checks come before the first assignment, so a failure leaves both
 * configurations as they were.
 */
#include "analytics/development_delivery.h"

#include <vector>

#include "analytics/analytics_service_creator.h"
#include "analytics/http_analytics_platform.h"
#include "analytics/json_lines_analytics_platform.h"
#include "core/core.h"

namespace velmora {

platform::Result<void> UseDevelopmentDelivery(Core& core,
                                              DevelopmentAnalyticsServiceCreator& development,
                                              const std::string& collectorUrl) {
  std::vector<HttpAnalyticsPlatform*> delivering;
  for (engine::ScriptableObject* asset : development.platforms)
    if (auto* http = dynamic_cast<HttpAnalyticsPlatform*>(asset)) delivering.push_back(http);
  if (delivering.empty())
    return platform::Fail("the development analytics configuration has no HttpAnalyticsPlatform");
  if (collectorUrl.empty()) return platform::Fail("the collector address is empty");
  // The platform's own check, on a platform of its own: a refused address changes nothing.
  HttpAnalyticsPlatform probe;
  probe.collectorUrl = collectorUrl;
  if (std::string why = probe.Validate(); !why.empty()) return platform::Fail(why);
  for (HttpAnalyticsPlatform* http : delivering) http->collectorUrl = collectorUrl;
  // The entry is overwritten in place, so the creators keep their order. The Core now holds a
  // plain pointer to development, which must therefore outlive the Core's use of it.
  for (ServiceCreator*& creator : core.serviceCreators)
    if (dynamic_cast<AnalyticsServiceCreator*>(creator)) creator = &development;
  return {};
}

}  // namespace velmora
