#pragma once
// PlayTimeTracker: turns accumulated play time into the play-time user properties
// ("first_Session_Minutes", "game_Time") and the "minutesPlayed" event, once per whole minute of
// play over the life of the install, on a fixed schedule of minutes (1 to 10, then 15, 20, 25, 30,
// 40, 50, 60, 80, 100 and 120).
//
// It sends through the handler directly to Standard platforms, so the service's tracking switch
// does not gate play-time data (each platform's consent still does). Internal to the analytics
// subsystem; the service owns it and drives it from UpdatePlayTime. Main thread only.

#include <cstdint>

namespace velmora {

class AnalyticsHandler;
class StandardProperties;

class PlayTimeTracker {
 public:
  // Neither is owned; both belong to the same service as the tracker.
  PlayTimeTracker(AnalyticsHandler& handler, StandardProperties& properties)
      : handler_(&handler), properties_(&properties) {}

  // Adds `deltaTime` (seconds of game time) to the play record and processes the whole minute
  // reached, if it was not processed yet. Minutes jumped over within one step are not reported.
  void Update(float deltaTime);

  // Whether the "minutesPlayed" event goes out for `minute`.
  [[nodiscard]] static bool ShouldTrackMinutesPlayed(int32_t minute);

 private:
  void SetFirstSessionMinutes(int32_t minutes);
  void SetGameTime(int32_t minutesPlayed);
  void SendMinutesPlayed(int32_t minutes);

  AnalyticsHandler* handler_;
  StandardProperties* properties_;
};

}  // namespace velmora
