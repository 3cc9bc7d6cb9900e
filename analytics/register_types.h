#pragma once
// Registers the analytics, consent and Facebook types in assembly "velmora.analytics" (after the
// core's): the settings and creator assets, the Facebook service, the play-time tracker
// component, placements and the consent enumerations. Idempotent.

#include "platform/registry/type_registry.h"

namespace velmora {

void RegisterAnalyticsTypes(platform::TypeRegistry& registry);

}  // namespace velmora
