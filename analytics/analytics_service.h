#pragma once
// AnalyticsService: the framework's single entry point for analytics.
//
// Game and framework code hand it events with parameters, user properties and purchase records;
// the service passes them to its platforms (IAnalyticsPlatform) through its handler. Its own
// tracking switch (StartTracking / StopTracking) gates SendCustomEvent, SendSpecialEvent,
// SetProperty, SendPurchaseEvent and the per-class variants; the platforms' own tracking state
// follows the player's GDPR answer only (Accepted: on, anything else: off), applied by
// StartTracking, StopTracking and every GDPR change. Play time (UpdatePlayTime) is counted and
// reported whenever the service is initialised, whatever the switch says.
//
// States: constructed -> Initialize -> initialised (consent followed, play record registered
// with the save game, play time counted) -> StartTracking -> tracking -> StopTracking ->
// initialised. Disable clears both flags from any state; the consent subscription stays.
//
// Initialize needs a running Core holding a UserConsentService (a configuration error otherwise:
// InvalidOperationError, which ends the Core's start). Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/analytics_data.h"
#include "analytics/analytics_handler.h"
#include "analytics/analytics_platform.h"
#include "analytics/analytics_settings.h"
#include "analytics/consent_types.h"
#include "analytics/play_time_tracker.h"
#include "analytics/standard_events.h"
#include "analytics/standard_properties.h"
#include "core/service.h"
#include "engine/object.h"
#include "time/unbiased_time.h"

namespace velmora {

class PurchaseEventData;
class UserConsentService;

class AnalyticsService : public IVelmoraService {
 public:
  // The save key of the standard properties.
  static constexpr std::string_view PROPERTIES_SAVE_KEY = "AnalyticsProperties";
  // Share of the price that reaches the developer, for platform implementations; nothing here
  // applies it.
  static constexpr double REVENUE_CORRECTION = 0.7;

  // `settings` is required (platform::ArgumentNoneError "settings" when absent) and not owned.
  // The platforms are kept in the given order and shared with whoever built them.
  explicit AnalyticsService(engine::Handle<AnalyticsSettings> settings,
                            std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms = {});
  // With a fresh AnalyticsSettings of its defaults, owned by the service.
  [[deprecated(
      "Please use the other constructor with the settings parameter.")]] explicit AnalyticsService(std::
                                                                                                       vector<std::shared_ptr<
                                                                                                           IAnalyticsPlatform>>
                                                                                                           platforms);
  ~AnalyticsService() override;

  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // ---- IVelmoraService ----
  // Does nothing when the settings asset is gone. Otherwise finds the consent service, follows its
  // ConsentChanged, reads as initialised and registers the standard properties with the save game
  // (which loads or creates the play record at once when the save game is loaded).
  void Initialize() override;
  // Clears the tracking switch and IsInitialized; nothing else.
  void Disable() override;
  [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }

  // ---- Tracking switch (both do nothing unless initialised) ----
  // Switch on, session check, every platform's Initialize, then the consent-derived state.
  void StartTracking();
  // Switch off, then the consent-derived state (it does not force the platforms off).
  void StopTracking();
  [[nodiscard]] bool IsTracking() const { return isTracking_; }

  // ---- Sending (nothing while the switch is off) ----
  // To Standard platforms with consent.
  void SendCustomEvent(const std::string& name, const AnalyticsData& data = {});
  // To Special platforms with consent.
  void SendSpecialEvent(const std::string& name, const AnalyticsData& data = {});
  // To Standard platforms with consent.
  void SetProperty(const std::string& name, const AnalyticsValue& value);
  // To every platform with consent; a null record logs an error, an invalid one is dropped.
  void SendPurchaseEvent(const PurchaseEventData* purchaseData);
  void SendPurchaseEvent(const PurchaseEventData& purchaseData) {
    SendPurchaseEvent(&purchaseData);
  }
  // To the one platform of class T; InvalidOperationError unless exactly one platform is a T.
  template <class T>
  void SendCustomEventToPlatform(const std::string& name, const AnalyticsData& data = {}) {
    if (isTracking_) handler_.SendEventToPlatform<T>(name, data);
  }
  template <class T>
  void SetPropertyToPlatform(const std::string& name, const AnalyticsValue& value) {
    if (isTracking_) handler_.SetPropertyToPlatform<T>(name, value);
  }
  template <class T>
  [[deprecated("Use SetPropertyToPlatform instead")]] void SetPropertyToSpecificPlatform(
      const std::string& name, const AnalyticsValue& value) {
    SetPropertyToPlatform<T>(name, value);
  }

  // ---- Play time ----
  // While initialised: the frame's game-time step (seconds) to the play-time tracker.
  void UpdatePlayTime(float deltaTime);

  [[nodiscard]] StandardEvents& standardEvents() { return standardEvents_; }
  [[nodiscard]] StandardProperties& standardProperties() { return standardProperties_; }
  [[nodiscard]] const StandardProperties& standardProperties() const { return standardProperties_; }
  [[nodiscard]] AnalyticsHandler& handler() { return handler_; }

 private:
  void OnConsentChanged(ConsentTypes consentType);
  void OnClockTimeSet(bool success, platform::DateTime now);
  void ApplyConsentTrackingState();
  void Unsubscribe();

  std::unique_ptr<AnalyticsSettings> ownSettings_;  // only for the settings-less constructor
  engine::Handle<AnalyticsSettings> settings_;
  AnalyticsHandler handler_;
  StandardEvents standardEvents_;
  StandardProperties standardProperties_;
  PlayTimeTracker playTimeTracker_;
  bool isTracking_ = false;
  bool isInitialized_ = false;
  UserConsentService* userConsentService_ = nullptr;
  std::weak_ptr<const void> userConsentLifetime_;
  engine::Handle<UnbiasedTime> clock_;  // whose onTimeReceive this service follows
};

}  // namespace velmora
