#pragma once
// AnalyticsTimeTracker: the game component that feeds the frame's game time into the analytics
// service's play-time counting, and logs the Facebook app event "minutesPlayed" ({"minutes": n})
// for each of the first ten whole minutes of accumulated play, once per install.
//
// Placed on an object template that the loader instantiates once per application start; before
// its first frame it makes its object survive scene loads and looks up the AnalyticsService.
// While there is no initialised analytics service (no running Core, a Core started again, a
// disabled service) a frame does nothing, so no minute is reported twice.

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

class AnalyticsService;
class ServiceLocator;

class AnalyticsTimeTracker : public engine::Behaviour {
 public:
  static void Reflect(platform::TypeBuilder<AnalyticsTimeTracker>& type);

  // The Facebook minute check for a frame of `deltaTime` seconds (exposed for tests).
  void TrackFirstTenMinutesPlayedOnFacebook(float deltaTime);

 protected:
  void Start() override;
  void Update() override;

 private:
  // The analytics service of the running Core, looked up again when the Core's services changed.
  AnalyticsService* Analytics();

  AnalyticsService* analytics_ = nullptr;
  const ServiceLocator* lookedUpIn_ = nullptr;
};

}  // namespace velmora
