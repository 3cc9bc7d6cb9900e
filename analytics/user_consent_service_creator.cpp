/*
 * Turns a reflected settings pointer into a new consent service on each call.
 */
#include "analytics/user_consent_service_creator.h"

#include "analytics/user_consent_service.h"
#include "platform/registry/type_registry.h"

namespace velmora {

std::shared_ptr<IVelmoraService> UserConsentServiceCreator::CreateService() {
  // `settings` is still null here if the field was never set.
  return std::make_shared<UserConsentService>(settings);
}

void UserConsentServiceCreator::Reflect(platform::TypeBuilder<UserConsentServiceCreator>& type) {
  type.Base<ServiceCreator>().Field("settings", &UserConsentServiceCreator::settings);
}

}  // namespace velmora
