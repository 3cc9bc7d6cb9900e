/*
 * Passes each information line to one process-wide listener, if set, and then to DevLog.
 */
#include "analytics/analytics_log.h"

#include <utility>

#include "core/log/dev_log.h"

namespace velmora {
namespace {

AnalyticsLog::Listener& CurrentListener() {
  // Built on first use, so a line logged during static initialisation still finds a valid, empty
  // listener.
  static AnalyticsLog::Listener listener;
  return listener;
}

}  // namespace

void AnalyticsLog::Info(std::string_view category, std::string_view message) {
  if (const Listener& listener = CurrentListener()) listener(category, message);
  DevLog::Log(category, message);
}

void AnalyticsLog::SetListener(Listener listener) {
  CurrentListener() = std::move(listener);
}

}  // namespace velmora
