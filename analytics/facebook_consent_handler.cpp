/*
 * Keeps Facebook's automatic event logging in step with the player's GDPR answer. Initialize
 * applies the current answer if the consent service is ready and subscribes to changes, which lead
 * to the same update. Dispose unsubscribes; it also runs first in Initialize, so repeated calls
 * start afresh.
 */
#include "analytics/facebook_consent_handler.h"

#include <string>

#include "analytics/facebook_service.h"
#include "analytics/user_consent_service.h"
#include "core/core.h"
#include "devlog/dev_log.h"
#include "sdk/facebook/fb.h"

namespace velmora {

FacebookConsentHandler::~FacebookConsentHandler() {
  Dispose();
}

void FacebookConsentHandler::Initialize() {
  Dispose();
  consentService_ = Core::GetService<UserConsentService>();
  if (consentService_ == nullptr) return;
  consentLifetime_ = consentService_->Lifetime();
  if (consentService_->IsInitialized()) UpdateAutoLogAppEventsEnabled();
  consentService_->ConsentChanged.AddOnce(this, &FacebookConsentHandler::OnConsentChanged);
}

void FacebookConsentHandler::Dispose() {
  // An expired lifetime means the service is gone, so its pointer must not be followed to
  // unsubscribe.
  if (consentService_ != nullptr && !consentLifetime_.expired()) {
    consentService_->ConsentChanged.Remove(this, &FacebookConsentHandler::OnConsentChanged);
  }
  consentService_ = nullptr;
  consentLifetime_.reset();
}

void FacebookConsentHandler::OnConsentChanged(ConsentTypes consentType) {
  DevLog::Log(FacebookService::LOG_CATEGORY, "Consent Changed: " + ConsentTypeName(consentType));
  UpdateAutoLogAppEventsEnabled();
}

// Needs consentService_ to be set. Undefined turns logging off just as Denied does.
void FacebookConsentHandler::UpdateAutoLogAppEventsEnabled() {
  const bool enabled =
      consentService_->GetConsentStatus(ConsentTypes::GDPR) == ConsentStatus::Accepted;
  DevLog::Log(FacebookService::LOG_CATEGORY,
              std::string("Enabling AutoLogAppEvents: ") + (enabled ? "True" : "False"));
  facebook::FB::Mobile::SetAutoLogAppEventsEnabled(enabled);
}

}  // namespace velmora
