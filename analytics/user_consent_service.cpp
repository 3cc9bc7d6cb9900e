#include "analytics/user_consent_service.h"

#include "core/core.h"
#include "devlog/dev_log.h"
#include "platform/errors/errors.h"

namespace velmora {

UserConsentService::UserConsentService(engine::Handle<UserConsentSettings> settings)
    : settings_(std::move(settings)) {
  if (!settings_) DevLog::LogError(kLogCategory, "Settings are null!");
  CheckNecessaryConsent();
}

UserConsentService::~UserConsentService() = default;

void UserConsentService::Initialize() {
  userConsentData_ = UserConsentData{};
  Core* core = Core::Instance();
  if (core == nullptr) {
    throw platform::InvalidOperationError("UserConsentService needs a running Core to initialize.");
  }
  core->save().RegisterSaveGameHandler(this);
  CheckNecessaryConsent();
  isInitialized_ = true;
}

void UserConsentService::CheckConsentType(ConsentTypes consentType) {
  if (consentType == ConsentTypes::GDPR || consentType == ConsentTypes::AgeRestricted) return;
  throw platform::ArgumentOutOfRangeError(
      "consentType", "Specified argument was out of the range of valid values. Actual value was " +
                         std::to_string(static_cast<int32_t>(consentType)) + ".");
}

ConsentStatus UserConsentService::GetConsentStatus(ConsentTypes consentType) const {
  CheckConsentType(consentType);
  return consentType == ConsentTypes::GDPR ? userConsentData_.GdprAccepted
                                           : userConsentData_.AgeRestrictedAccepted;
}

void UserConsentService::SetConsentStatus(ConsentTypes consentType, bool accepted) {
  CheckConsentType(consentType);
  ConsentStatus& status = consentType == ConsentTypes::GDPR
                              ? userConsentData_.GdprAccepted
                              : userConsentData_.AgeRestrictedAccepted;
  const ConsentStatus old = status;
  status = accepted ? ConsentStatus::Accepted : ConsentStatus::Denied;
  CheckNecessaryConsent();
  if (status == old) return;
  // An answer the player gave must not wait for the next auto-save: a phone that kills the game
  // (or a reloaded page) right after the pop-up would ask again. Saved before anyone hears of the
  // change, so that a subscriber that fails cannot cost the answer.
  (void)Core::SaveNow();
  ConsentChanged.Raise(consentType);
}

std::string UserConsentService::GetConsentText(ConsentTypes consentType) const {
  CheckConsentType(consentType);
  const UserConsentSettings* settings = settings_.Get();
  if (settings == nullptr) return {};
  return consentType == ConsentTypes::GDPR ? settings->GdprText : settings->AgeRestrictedText;
}

void UserConsentService::CheckNecessaryConsent() {
  std::vector<ConsentTypes> unset;
  if (userConsentData_.GdprAccepted == ConsentStatus::Undefined)
    unset.push_back(ConsentTypes::GDPR);
  if (userConsentData_.AgeRestrictedAccepted == ConsentStatus::Undefined) {
    unset.push_back(ConsentTypes::AgeRestricted);
  }
  unsetConsents_ = std::move(unset);
}

// The list of open questions follows the record whenever it is replaced, so that it never
// reports answers the loaded record already holds.
void UserConsentService::CreateNewSaveData() {
  userConsentData_ = UserConsentData{};
  CheckNecessaryConsent();
}

std::optional<std::string> UserConsentService::GetSaveData() {
  return userConsentData_.ToJson();
}

void UserConsentService::LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  if (!loaded || !loaded->data) {
    CreateNewSaveData();
    return;
  }
  platform::Result<UserConsentData> data = UserConsentData::FromJson(*loaded->data);
  if (!data) {
    DevLog::LogError(kSaveDataKey,
                     "Unable to read the stored consent, asking again: " + data.error());
    CreateNewSaveData();
    return;
  }
  userConsentData_ = data.value();
  CheckNecessaryConsent();
}

void UserConsentService::ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  LoadSaveDataWrapper(loaded);  // nothing stored makes a new record there too
}

}  // namespace velmora
