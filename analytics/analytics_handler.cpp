/*
 * Turns one analytics call into calls on a filtered list of platforms. Each fan-out builds a
 * short-lived list of raw pointers from the shared list, by type, by class or whole, and logs its
 * targets through one shared line builder. Where consent counts, it is checked per platform right
 * before the log line and the call, except for purchases, whose single line is written up front.
 * Two paths catch what a platform throws; the others let it pass to the caller.
 */
#include "analytics/analytics_handler.h"

#include <exception>

#include "analytics/purchase_event_data.h"
#include "devlog/dev_log.h"
#include "platform/errors/assert.h"
#include "platform/errors/errors.h"

namespace velmora {
namespace {

// Only the opening of a log line: LogAnalyticsEvent adds the space, the target names and the full
// stop, so "level_up" sent to a platform shown as "A" reads "[Analytics] Sending 'level_up' event
// to A."
std::string EventMessage(std::string_view name) {
  return "Sending '" + std::string(name) + "' event to";
}

std::string PropertyMessage(std::string_view name) {
  return "Setting '" + std::string(name) + "' property for";
}

// The message of whatever a platform threw, for the one error line that contains it.
std::string CurrentExceptionMessage() {
  // Rethrows the exception being handled to learn its type, so this may only be called inside a
  // catch block; with no exception in flight, the bare throw ends the program.
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace

AnalyticsHandler::AnalyticsHandler(engine::Handle<AnalyticsSettings> settings,
                                   std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms)
    : settings_(std::move(settings)), platforms_(std::move(platforms)) {
  // Checks the member, since the parameter has been moved from by now. The loops below dereference
  // each entry without a null check and rely on this.
  for (const auto& platform : platforms_) {
    VELMORA_ASSERT(platform != nullptr,
                   "AnalyticsHandler: the platform list holds a null platform");
  }
}

void AnalyticsHandler::InitializePlatforms() {
  for (const auto& platform : platforms_) {
    try {
      platform->Initialize();
    } catch (...) {
      DevLog::LogError(kLogCategory, CurrentExceptionMessage());
    }
  }
}

void AnalyticsHandler::SendEvent(const std::string& name, const AnalyticsData& data,
                                 PlatformType type) {
  // Consent is read inside the loop, so a platform that changes it during its call affects the
  // ones after it. An exception here leaves the later platforms without the event.
  for (IAnalyticsPlatform* platform : Select(type)) {
    if (!platform->HasConsent()) continue;
    LogEventFor(*platform, name);
    platform->SendEvent(name, data);
  }
}

void AnalyticsHandler::SetProperty(const std::string& name, const AnalyticsValue& value,
                                   PlatformType type) {
  for (IAnalyticsPlatform* platform : Select(type)) {
    if (!platform->HasConsent()) continue;
    LogPropertyFor(*platform, name);
    platform->SetProperty(name, value);
  }
}

void AnalyticsHandler::SendPurchaseEvent(const PurchaseEventData* purchaseData) {
  if (purchaseData == nullptr) {
    DevLog::LogError(kLogCategory, "Purchase event data is null, won't send event.");
    return;
  }
  // An invalid record already wrote its own error line when it was built.
  if (!purchaseData->isValid) return;

  // Purchases ignore the platform type, so the list is built here and not by Select. The log line
  // names every platform, including those the consent check below then skips.
  std::vector<IAnalyticsPlatform*> all;
  all.reserve(platforms_.size());
  for (const auto& platform : platforms_) all.push_back(platform.get());
  LogAnalyticsEvent("Sending purchase event to", all);

  for (IAnalyticsPlatform* platform : all) {
    // The try block sits inside the loop and also covers HasConsent, so one failing platform costs
    // the others nothing.
    try {
      if (platform->HasConsent()) platform->SendPurchaseEvent(*purchaseData);
    } catch (...) {
      DevLog::LogError(kLogCategory, CurrentExceptionMessage());
    }
  }
}

void AnalyticsHandler::SetTrackingStates(bool state, PlatformType type) {
  // Kept in a local because the log line and the calls must use the same selection.
  const std::vector<IAnalyticsPlatform*> selection = Select(type);
  LogAnalyticsEvent("Setting tracking state for", selection);
  for (IAnalyticsPlatform* platform : selection) platform->SetTrackingState(state);
}

void AnalyticsHandler::LogAnalyticsEvent(
    std::string_view logMessage, std::span<IAnalyticsPlatform* const> targetPlatforms) const {
  if (!Logging()) return;
  std::string text = "[Analytics] ";
  text += logMessage;
  text += ' ';
  // Puts the separator before every name but the first: two targets give "A, B." and an empty
  // selection leaves just the space and the full stop.
  bool first = true;
  for (IAnalyticsPlatform* platform : targetPlatforms) {
    if (!first) text += ", ";
    first = false;
    text += platform->ToString();
  }
  text += '.';
  DevLog::Log(kLogCategory, text);
}

// Takes a plain function pointer, so the test passed in cannot capture anything. The scan goes on
// after the first match, because only the full list can prove that there is no second one.
IAnalyticsPlatform& AnalyticsHandler::SinglePlatform(bool (*matches)(IAnalyticsPlatform&)) const {
  IAnalyticsPlatform* found = nullptr;
  for (const auto& platform : platforms_) {
    if (!matches(*platform)) continue;
    if (found != nullptr) {
      throw platform::InvalidOperationError("Sequence contains more than one matching element");
    }
    found = platform.get();
  }
  if (found == nullptr)
    throw platform::InvalidOperationError("Sequence contains no matching element");
  return *found;
}

std::vector<IAnalyticsPlatform*> AnalyticsHandler::Select(PlatformType type) const {
  std::vector<IAnalyticsPlatform*> selection;
  for (const auto& platform : platforms_) {
    if (platform->Type() == type) selection.push_back(platform.get());
  }
  return selection;
}

// Resolves the handle on every call, so a changed setting takes effect at once and a settings
// asset that is gone means no logging.
bool AnalyticsHandler::Logging() const {
  const AnalyticsSettings* settings = settings_.Get();
  return settings != nullptr && settings->LogAnalyticsEvents();
}

// The message is only built when it will be written: a release build pays nothing per call.
void AnalyticsHandler::LogEventFor(IAnalyticsPlatform& platform, std::string_view name) const {
  if (!Logging()) return;
  IAnalyticsPlatform* const target[] = {&platform};
  LogAnalyticsEvent(EventMessage(name), target);
}

void AnalyticsHandler::LogPropertyFor(IAnalyticsPlatform& platform, std::string_view name) const {
  if (!Logging()) return;
  IAnalyticsPlatform* const target[] = {&platform};
  LogAnalyticsEvent(PropertyMessage(name), target);
}

}  // namespace velmora
