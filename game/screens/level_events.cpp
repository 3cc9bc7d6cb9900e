#include "game/screens/level_events.h"

#include <cmath>
#include <cstdint>
#include <exception>

#include "analytics/analytics_service.h"
#include "core/core.h"
#include "engine/log.h"

namespace velmora::game {

namespace {

void Send(const char* event, const AnalyticsData& data) {
  // Quietly nothing without a running Core: GetService would write an error line for each event.
  if (Core* core = Core::Instance(); !core || !core->IsInitialized()) return;
  AnalyticsService* analytics = Core::GetService<AnalyticsService>();
  if (!analytics) return;
  // A failing analytics platform must not take the level down with it.
  try {
    analytics->SendCustomEvent(event, data);
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string("level events: ") + event + ": " + error.what());
  }
}

}  // namespace

void SendLevelStart(const std::string& level) {
  Send(kLevelStartEvent, {{"level", AnalyticsValue(level)}});
}

void SendLevelEnd(const char* event, const LevelAttempt& attempt) {
  // Hundredths: the report plots seconds, and the float's last digits are noise on the wire.
  const double seconds = std::round(attempt.seconds * 100) / 100;
  Send(event, {{"level", AnalyticsValue(attempt.level)},
               {"seconds", AnalyticsValue(seconds)},
               {"throws", AnalyticsValue(static_cast<std::int32_t>(attempt.throws))},
               {"heartsLost", AnalyticsValue(static_cast<std::int32_t>(attempt.heartsLost))}});
}

}  // namespace velmora::game
