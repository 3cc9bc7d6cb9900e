/*
 * Registers both consent texts as named fields for reflection.
 */
#include "analytics/user_consent_settings.h"

#include "platform/registry/type_registry.h"

namespace velmora {

void UserConsentSettings::Reflect(platform::TypeBuilder<UserConsentSettings>& type) {
  // These keys are separate from the equally spelled default texts.
  type.Base<engine::ScriptableObject>()
      .Field("GdprText", &UserConsentSettings::GdprText)
      .Field("AgeRestrictedText", &UserConsentSettings::AgeRestrictedText);
}

}  // namespace velmora
