/*
 * Fills the analytics assembly of the type registry in one pass, each type under a name written
 * out as text. The core types go in first, then the assembly is opened, and the enumerations and
 * classes are added only if that succeeded.
 */
#include "analytics/register_types.h"

#include "analytics/analytics_service_creator.h"
#include "analytics/analytics_settings.h"
#include "analytics/analytics_time_tracker.h"
#include "analytics/consent_types.h"
#include "analytics/facebook_service.h"
#include "analytics/http_analytics_platform.h"
#include "analytics/json_lines_analytics_platform.h"
#include "analytics/placement.h"
#include "analytics/platform_type.h"
#include "analytics/user_consent_service_creator.h"
#include "analytics/user_consent_settings.h"
#include "core/core_types.h"

namespace velmora {

void RegisterAnalyticsTypes(platform::TypeRegistry& registry) {
  RegisterCoreTypes(registry);
  auto analytics = registry.BeginAssembly("velmora.analytics");
  // Nothing is added when the assembly could not be begun; the core registration above has run by
  // then all the same.
  if (!analytics) return;

  // The members are listed by hand, so a new enumerator in one of these three enumerations needs
  // its own Member line here.
  analytics->Enum<ConsentTypes>("ConsentTypes")
      .Member("GDPR", ConsentTypes::GDPR)
      .Member("AgeRestricted", ConsentTypes::AgeRestricted);
  analytics->Enum<ConsentStatus>("ConsentStatus")
      .Member("Undefined", ConsentStatus::Undefined)
      .Member("Denied", ConsentStatus::Denied)
      .Member("Accepted", ConsentStatus::Accepted);
  analytics->Enum<PlatformType>("PlatformType")
      .Member("Standard", PlatformType::Standard)
      .Member("Special", PlatformType::Special);

  // The registered name is separate from the C++ name: renaming a class leaves its text here
  // unchanged.
  analytics->Type<AnalyticsSettings>("AnalyticsSettings");
  analytics->Type<AnalyticsServiceCreator>("AnalyticsServiceCreator");
  analytics->Type<DevelopmentAnalyticsServiceCreator>("DevelopmentAnalyticsServiceCreator");
  analytics->Type<HttpAnalyticsPlatform>("HttpAnalyticsPlatform");
  analytics->Type<AnalyticsDeliveryPump>("AnalyticsDeliveryPump");
  analytics->Type<UserConsentSettings>("UserConsentSettings");
  analytics->Type<UserConsentServiceCreator>("UserConsentServiceCreator");
  analytics->Type<FacebookService>("FacebookService");
  analytics->Type<AnalyticsTimeTracker>("AnalyticsTimeTracker");
  analytics->Type<Placement>("Placement");
  analytics->Type<PlacementCollection>("PlacementCollection");
  analytics->Type<PlacementIndirectReference>("PlacementIndirectReference");
}

}  // namespace velmora
