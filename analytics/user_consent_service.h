#pragma once
// UserConsentService: the player's answers to the GDPR and age-restriction questions.
//
// It keeps them in the save game (block "UserConsent", version 1, written with every save; a
// changed answer saves the running Core's save game at once), lists the questions still
// unanswered, hands out the consent texts and raises ConsentChanged when an answer changes.
// Created by UserConsentServiceCreator. Main thread only, except that subscribing to and
// unsubscribing from ConsentChanged are atomic.
//
// A record exists from construction on (both Undefined), so the status reads are always safe;
// Initialize starts from a new record and registers the block, which loads the stored answers.
// A stored record that cannot be read is logged under "UserConsent" and replaced by a new one,
// so that a damaged block never stops the Core's start (the player is simply asked again).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/consent_types.h"
#include "analytics/user_consent_data.h"
#include "analytics/user_consent_settings.h"
#include "core/service.h"
#include "engine/object.h"
#include "persistence/save_data_handler.h"
#include "platform/event/event.h"

namespace velmora {

class UserConsentService : public IVelmoraService, public ISaveDataHandler {
 public:
  static constexpr std::string_view kLogCategory = "UserConsent";
  static constexpr std::string_view kSaveDataKey = "UserConsent";

  // Without settings: error line "Settings are null!" and the service works without texts.
  explicit UserConsentService(engine::Handle<UserConsentSettings> settings);
  ~UserConsentService() override;

  // Raised with the type whose answer changed, synchronously inside SetConsentStatus.
  platform::Event<ConsentTypes> ConsentChanged;

  // ---- IVelmoraService ----
  // New record, registration with the running Core's save-game manager (loading the stored record
  // when the save game is loaded), the consent check, then IsInitialized.
  void Initialize() override;
  // Clears IsInitialized; the record and the subscribers stay.
  void Disable() override { isInitialized_ = false; }
  [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }

  // ---- Answers ----
  [[nodiscard]] ConsentStatus GdprAccepted() const { return userConsentData_.GdprAccepted; }
  [[nodiscard]] ConsentStatus AgeRestrictedAccepted() const {
    return userConsentData_.AgeRestrictedAccepted;
  }
  // Raise platform::ArgumentOutOfRangeError ("consentType", with the value) for a type other than
  // GDPR and AgeRestricted; SetConsentStatus then changes nothing.
  [[nodiscard]] ConsentStatus GetConsentStatus(ConsentTypes consentType) const;
  // Stores Accepted or Denied. When the status differs from before: saves the running Core's save
  // game at once (when that Core has finished its start; a failed save is the save manager's to
  // log), then raises ConsentChanged.
  void SetConsentStatus(ConsentTypes consentType, bool accepted);
  // The settings' text for the type; empty without settings.
  [[nodiscard]] std::string GetConsentText(ConsentTypes consentType) const;
  // The types still Undefined, GDPR first. The service's own list, replaced by every check.
  [[nodiscard]] const std::vector<ConsentTypes>& GetNecessaryConsent() const {
    return unsetConsents_;
  }

  // Expires when the service is destroyed: lets subscribers that may outlive it (services of a
  // later Core start, the Facebook service asset) unsubscribe only while it still exists.
  [[nodiscard]] std::weak_ptr<const void> Lifetime() const { return lifetime_; }

  // ---- ISaveDataHandler ----
  [[nodiscard]] std::string SaveDataKey() const override { return std::string(kSaveDataKey); }
  [[nodiscard]] int32_t SaveDataVersion() const override { return 1; }
  // Always true: the record is written with every save. Setting it has no effect.
  [[nodiscard]] bool IsDirtySaveData() const override { return true; }
  void SetIsDirtySaveData(bool) override {}
  void CreateNewSaveData() override;
  [[nodiscard]] std::optional<std::string> GetSaveData() override;
  // Adopts the stored record (missing keys read Undefined; the version is not consulted). No event.
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;
  // Loads a given record, else creates a new one. No event.
  void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;

 private:
  static void CheckConsentType(ConsentTypes consentType);
  void CheckNecessaryConsent();

  engine::Handle<UserConsentSettings> settings_;
  UserConsentData userConsentData_;
  std::vector<ConsentTypes> unsetConsents_;
  bool isInitialized_ = false;
  std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace velmora
