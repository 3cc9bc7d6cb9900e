#pragma once
// A development run that delivers to a collector of the developer's choosing (spinslice
// --collector URL, scripts/play): the Core asset's analytics creator is swapped for the
// development one, whose service has the JSON-lines sink (analytics-events.jsonl in the data
// folder, every call as it was made) and the delivering platform, and that platform is given the
// address for this run only. Nothing is written back to the content files.
//
// Called once, before the Core starts (the creators are read when it boots). Main thread.

#include <string>

#include "platform/errors/result.h"

namespace velmora {

class Core;
class DevelopmentAnalyticsServiceCreator;

/// Every HttpAnalyticsPlatform among `development`'s platforms delivers to `collectorUrl`, and
/// `development` takes the place of each AnalyticsServiceCreator in `core`'s creators. Fails,
/// changing nothing, when the address is not an http:// or https:// one, or when `development`
/// has no delivering platform.
[[nodiscard]] platform::Result<void> UseDevelopmentDelivery(
    Core& core, DevelopmentAnalyticsServiceCreator& development, const std::string& collectorUrl);

}  // namespace velmora
