/*
 * Gates analytics calls by two flags and hands those that pass to the handler. Initialize connects
 * the service to the consent service, the clock and the save game, and has to succeed before
 * StartTracking has any effect. From then on, consent changes and clock updates arrive as
 * callbacks. The platforms' tracking state is worked out from the GDPR answer each time and never
 * from the service's own switch.
 */
#include "analytics/analytics_service.h"

#include "analytics/purchase_event_data.h"
#include "analytics/user_consent_service.h"
#include "core/core.h"
#include "platform/errors/errors.h"

namespace velmora {
namespace {

// Runs within the initializer list, so absent settings raise the error before the handler or any
// other member is built from them.
engine::Handle<AnalyticsSettings> Required(engine::Handle<AnalyticsSettings> settings) {
  if (!settings) throw platform::ArgumentNoneError("settings");
  return settings;
}

}  // namespace

// Members are built in the order the header declares them: settings_ must come before handler_,
// and handler_ and standardProperties_ before the tracker that receives both.
AnalyticsService::AnalyticsService(engine::Handle<AnalyticsSettings> settings,
                                   std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms)
    : settings_(Required(std::move(settings))),
      handler_(settings_, std::move(platforms)),
      standardEvents_(*this),
      standardProperties_(*this),
      playTimeTracker_(handler_, standardProperties_) {}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// ownSettings_ is declared first, so the object exists before settings_ points at it and is
// destroyed after everything that uses it.
AnalyticsService::AnalyticsService(std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms)
    : ownSettings_(std::make_unique<AnalyticsSettings>()),
      settings_(ownSettings_.get()),
      handler_(settings_, std::move(platforms)),
      standardEvents_(*this),
      standardProperties_(*this),
      playTimeTracker_(handler_, standardProperties_) {}
#pragma GCC diagnostic pop

// Both event sources can outlive this object and would otherwise call into freed memory.
AnalyticsService::~AnalyticsService() {
  Unsubscribe();
}

void AnalyticsService::Initialize() {
  // Returns with isInitialized_ still false, so StartTracking and UpdatePlayTime then do nothing.
  if (!settings_) return;
  Core* core = Core::Instance();
  if (core == nullptr) {
    throw platform::InvalidOperationError("AnalyticsService needs a running Core to initialize.");
  }
  UserConsentService* consent = Core::GetService<UserConsentService>();
  if (consent == nullptr) {
    throw platform::InvalidOperationError(
        "AnalyticsService needs a UserConsentService in the same Core.");
  }
  // A second Initialize (a Core started again) follows the current consent service only.
  Unsubscribe();
  userConsentService_ = consent;
  // The raw pointer says nothing about whether the consent service still exists; this token does,
  // and it is checked before each later use of the pointer.
  userConsentLifetime_ = consent->Lifetime();
  consent->ConsentChanged.AddOnce(this, &AnalyticsService::OnConsentChanged);
  // A record made before the clock had any time carries 0001-01-01 dates; they are stamped when a
  // time arrives, the once-only first and last dates only with a network time.
  if (UnbiasedTime* clock = core->unbiasedTime()) {
    clock_ = engine::Handle<UnbiasedTime>(clock);
    clock->onTimeReceive.AddOnce(this, &AnalyticsService::OnClockTimeSet);
  }
  // Set before the registration, which may load or create the play record at once, so code reached
  // from there already sees an initialised service.
  isInitialized_ = true;
  core->save().RegisterSaveGameHandler(&standardProperties_);
}

void AnalyticsService::Disable() {
  isTracking_ = false;
  isInitialized_ = false;
}

void AnalyticsService::StartTracking() {
  if (!isInitialized_) return;
  // Switched on before the steps below, because anything sent back through this service while the
  // switch is off is dropped.
  isTracking_ = true;
  standardProperties_.CheckSession();
  handler_.InitializePlatforms();
  ApplyConsentTrackingState();
}

void AnalyticsService::StopTracking() {
  if (!isInitialized_) return;
  isTracking_ = false;
  ApplyConsentTrackingState();
}

void AnalyticsService::SendCustomEvent(const std::string& name, const AnalyticsData& data) {
  if (isTracking_) handler_.SendEvent(name, data, PlatformType::Standard);
}

void AnalyticsService::SendSpecialEvent(const std::string& name, const AnalyticsData& data) {
  if (isTracking_) handler_.SendEvent(name, data, PlatformType::Special);
}

void AnalyticsService::SetProperty(const std::string& name, const AnalyticsValue& value) {
  if (isTracking_) handler_.SetProperty(name, value, PlatformType::Standard);
}

void AnalyticsService::SendPurchaseEvent(const PurchaseEventData* purchaseData) {
  if (isTracking_) handler_.SendPurchaseEvent(purchaseData);
}

void AnalyticsService::UpdatePlayTime(float deltaTime) {
  if (isInitialized_) playTimeTracker_.Update(deltaTime);
}

void AnalyticsService::OnConsentChanged(ConsentTypes consentType) {
  if (consentType == ConsentTypes::GDPR) ApplyConsentTrackingState();
}

// Ignores both arguments and asks the clock itself, as the stamping also needs to know how far the
// time can be trusted.
void AnalyticsService::OnClockTimeSet(bool, platform::DateTime) {
  if (UnbiasedTime* clock = clock_.Get()) {
    standardProperties_.StampUnsetDates(clock->UtcNow(), clock->ConfidenceIsHigh());
  }
}

void AnalyticsService::ApplyConsentTrackingState() {
  // The order of the tests matters: the pointer and its lifetime are checked before the
  // dereference. Without a living consent service the state is false, just as for any answer but
  // Accepted.
  const bool state = userConsentService_ != nullptr && !userConsentLifetime_.expired() &&
                     userConsentService_->GdprAccepted() == ConsentStatus::Accepted;
  // One call per type, so with logging on each change writes two lines, even if one type has no
  // platforms.
  handler_.SetTrackingStates(state, PlatformType::Standard);
  handler_.SetTrackingStates(state, PlatformType::Special);
}

// Can be called repeatedly: it clears what it removed, so a second call finds nothing to do. A
// consent service that is already gone is skipped, as touching its event would be invalid.
void AnalyticsService::Unsubscribe() {
  if (userConsentService_ != nullptr && !userConsentLifetime_.expired()) {
    userConsentService_->ConsentChanged.Remove(this, &AnalyticsService::OnConsentChanged);
  }
  userConsentService_ = nullptr;
  userConsentLifetime_.reset();
  if (UnbiasedTime* clock = clock_.Get()) {
    clock->onTimeReceive.Remove(this, &AnalyticsService::OnClockTimeSet);
  }
  clock_ = {};
}

}  // namespace velmora
