#pragma once
// StandardEvents: the standard events (rewarded video offered, started, completed; tutorial step
// begun and completed; timed event started) with their fixed names and parameter keys. Each call
// builds a new dictionary and hands it to the service's SendCustomEvent, so nothing is sent unless
// the service is tracking, and only Standard platforms with consent receive it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

class AnalyticsService;

class StandardEvents {
 public:
  // `service` owns this object.
  explicit StandardEvents(AnalyticsService& service) : service_(&service) {}

  // "rvOffered" / "rvStarted" / "rvCompleted" with "placement": the id as given (a none value
  // when absent).
  void SendAdOfferedEvent(std::optional<std::string_view> placementId);
  void SendAdStartedEvent(std::optional<std::string_view> placementId);
  void SendAdCompletedEvent(std::optional<std::string_view> placementId);
  // "tutorial_begin" / "tutorial_complete" with "tutorialVersion" (int32), then "tutorialStep".
  void SendTutorialStepStartedEvent(int32_t tutorialVersion,
                                    std::optional<std::string_view> tutorialStep);
  void SendTutorialStepCompletedEvent(int32_t tutorialVersion,
                                      std::optional<std::string_view> tutorialStep);
  // "eventStarted" with "eventName": `id`.
  void SendTimedEventStarted(std::optional<std::string_view> id);

 private:
  void SendPlacementEvent(std::string_view name, std::optional<std::string_view> placementId);
  void SendTutorialEvent(std::string_view name, int32_t tutorialVersion,
                         std::optional<std::string_view> tutorialStep);

  AnalyticsService* service_;
};

}  // namespace velmora
