/*
 * Turns a typed call into a named event with parameters. The public methods only choose the event
 * name; two private helpers build the parameters that related events share, and the timed event
 * builds its own. Each send ends in SendCustomEvent on the owning service, which must therefore be
 * alive during the call. No state is kept between calls.
 */
#include "analytics/standard_events.h"

#include <string>

#include "analytics/analytics_data.h"
#include "analytics/analytics_service.h"
#include "analytics/standard_names.h"

namespace velmora {
namespace {

// Copies the viewed characters into an owned string, so the value does not depend on the caller's
// buffer. An absent text gives a default-constructed value, whereas a present but empty text stays
// an empty string.
AnalyticsValue Text(std::optional<std::string_view> text) {
  return text ? AnalyticsValue(std::string(*text)) : AnalyticsValue();
}

}  // namespace

void StandardEvents::SendAdOfferedEvent(std::optional<std::string_view> placementId) {
  SendPlacementEvent(StandardEventsConfig::RV_OFFERED, placementId);
}

void StandardEvents::SendAdStartedEvent(std::optional<std::string_view> placementId) {
  SendPlacementEvent(StandardEventsConfig::RV_STARTED, placementId);
}

void StandardEvents::SendAdCompletedEvent(std::optional<std::string_view> placementId) {
  SendPlacementEvent(StandardEventsConfig::RV_COMPLETED, placementId);
}

void StandardEvents::SendTutorialStepStartedEvent(int32_t tutorialVersion,
                                                  std::optional<std::string_view> tutorialStep) {
  SendTutorialEvent(StandardEventsConfig::TUTORIAL_BEGIN, tutorialVersion, tutorialStep);
}

void StandardEvents::SendTutorialStepCompletedEvent(int32_t tutorialVersion,
                                                    std::optional<std::string_view> tutorialStep) {
  SendTutorialEvent(StandardEventsConfig::TUTORIAL_COMPLETE, tutorialVersion, tutorialStep);
}

void StandardEvents::SendTimedEventStarted(std::optional<std::string_view> id) {
  AnalyticsData data;
  data.Set(std::string(StandardEventsConfig::EVENT_STARTED_PROPERTY_NAME), Text(id));
  service_->SendCustomEvent(std::string(StandardEventsConfig::EVENT_STARTED), data);
}

// Shared by the three ad events, so they differ in name only and carry the same parameter key.
void StandardEvents::SendPlacementEvent(std::string_view name,
                                        std::optional<std::string_view> placementId) {
  AnalyticsData data;
  data.Set(std::string(StandardEventsConfig::STANDARD_EVENT_PROPERTY_PLACEMENT), Text(placementId));
  service_->SendCustomEvent(std::string(name), data);
}

void StandardEvents::SendTutorialEvent(std::string_view name, int32_t tutorialVersion,
                                       std::optional<std::string_view> tutorialStep) {
  AnalyticsData data;
  // The version is stored as a number and the step as text, so a step such as "3" still goes out
  // as a string.
  data.Set(std::string(StandardEventsConfig::TUTORIAL_PROPERTY_VERSION),
           AnalyticsValue(tutorialVersion));
  data.Set(std::string(StandardEventsConfig::TUTORIAL_PROPERTY_STEP), Text(tutorialStep));
  service_->SendCustomEvent(std::string(name), data);
}

}  // namespace velmora
