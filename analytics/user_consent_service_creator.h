#pragma once

#include <memory>

#include "analytics/user_consent_settings.h"
#include "core/service.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

// Creator asset of the consent service (content type "UserConsentServiceCreator").
class UserConsentServiceCreator : public ServiceCreator {
 public:
  // Content field "settings". Not owned.
  UserConsentSettings* settings = nullptr;

  // A new UserConsentService with `settings`, owned by the caller (the locator).
  [[nodiscard]] std::shared_ptr<IVelmoraService> CreateService() override;

  static void Reflect(platform::TypeBuilder<UserConsentServiceCreator>& type);
};

}  // namespace velmora
