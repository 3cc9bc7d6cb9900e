/*
 * Ties a check box to a continue button and records consent when the button is clicked. The box's
 * event drives the button's state, and the click stores both answers and destroys the object.
 * Listeners are attached in Awake and removed in OnDestroy under the same owner and name.
 */
#include "game/loader/user_consent_popup.h"

#include "analytics/consent_types.h"
#include "analytics/user_consent_service.h"
#include "core/core.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void UserConsentPopup::Awake() {
  UpdateAcceptance(false);
  // Set without raising the event, since the call above has already put the button in the matching
  // locked state.
  acceptToggle->SetIsOnWithoutNotify(false);
  acceptToggle->onValueChanged.AddListener([this](bool on) { UpdateAcceptance(on); }, this,
                                           "UpdateAcceptance");
  continueButton->onClick.AddListener([this] { Continue(); }, this, "Continue");
}

void UserConsentPopup::Start() {
  // Stays null when no such service is registered; Continue checks for that.
  consent_ = Core::GetService<UserConsentService>();
}

void UserConsentPopup::OnDestroy() {
  // The widgets may be destroyed before this component, so each handle is tested before its
  // listener is removed.
  if (engine::Toggle* toggle = acceptToggle.Get())
    toggle->onValueChanged.RemoveListener(this, "UpdateAcceptance");
  if (engine::Button* button = continueButton.Get())
    button->onClick.RemoveListener(this, "Continue");
}

void UserConsentPopup::UpdateAcceptance(bool accepted) {
  continueButton->SetInteractable(accepted);
  continueButtonText->SetAlpha(accepted ? 1.0f : 0.5f);
}

void UserConsentPopup::Continue() {
  if (consent_) {
    consent_->SetConsentStatus(ConsentTypes::GDPR, true);
    consent_->SetConsentStatus(ConsentTypes::AgeRestricted, true);
  } else {
    // Without the service the answer cannot be kept; the game still goes on.
    engine::Debug::LogError("UserConsentPopup: no consent service to store the answer in");
  }
  // Runs with or without a service, because GameLoader waits for this object to disappear before
  // it loads the first scene.
  engine::Object::Destroy(gameObject());
}

void UserConsentPopup::Reflect(platform::TypeBuilder<UserConsentPopup>& t) {
  t.Base<engine::Behaviour>()
      .Field("acceptToggle", &UserConsentPopup::acceptToggle)
      .Field("continueButton", &UserConsentPopup::continueButton)
      .Field("continueButtonText", &UserConsentPopup::continueButtonText)
      .Method("UpdateAcceptance", &UserConsentPopup::UpdateAcceptance)
      .Method("Continue", &UserConsentPopup::Continue);
}

}  // namespace velmora::game
