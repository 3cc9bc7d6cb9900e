#pragma once
// FacebookConsentHandler: keeps the Facebook SDK's automatic app-event logging in step with the
// player's GDPR answer (Accepted: on; Denied or Undefined: off). Made by the Facebook service once
// the SDK is ready. Main thread only.

#include <memory>

#include "analytics/consent_types.h"

namespace velmora {

class UserConsentService;

class FacebookConsentHandler {
 public:
  FacebookConsentHandler() = default;
  // Dispose().
  ~FacebookConsentHandler();
  FacebookConsentHandler(const FacebookConsentHandler&) = delete;
  FacebookConsentHandler& operator=(const FacebookConsentHandler&) = delete;

  // Looks up the consent service through the Core; when it is initialised, applies its answer now;
  // in any case follows its ConsentChanged. Without a consent service (the lookup logs the error)
  // nothing is followed.
  void Initialize();

  // Stops following the consent service (when it still exists). Safe to call twice.
  void Dispose();

 private:
  void OnConsentChanged(ConsentTypes consentType);
  void UpdateAutoLogAppEventsEnabled();

  UserConsentService* consentService_ = nullptr;
  std::weak_ptr<const void> consentLifetime_;
};

}  // namespace velmora
