#include "analytics/facebook_service.h"

#include "devlog/dev_log.h"
#include "engine/object.h"
#include "platform/registry/type_registry.h"
#include "sdk/facebook/fb.h"

namespace velmora {

FacebookService::FacebookService() = default;

FacebookService::~FacebookService() {
  if (consentHandler_) consentHandler_->Dispose();
}

void FacebookService::Initialize() {
  if (facebook::FB::IsInitialized()) {
    OnFacebookInitialized();
    return;
  }
  // The SDK completes on a later frame; the asset may be gone by then.
  engine::Handle<FacebookService> self(this);
  facebook::FB::Init([self] {
    if (FacebookService* service = self.Get()) service->OnFacebookInitialized();
  });
}

void FacebookService::OnFacebookInitialized() {
  DevLog::Log(LOG_CATEGORY, "Facebook Initialized");
  isInitialized_ = true;
  // A ready step run again (a further Initialize) leaves one handler following consent.
  consentHandler_ = std::make_unique<FacebookConsentHandler>();
  consentHandler_->Initialize();
  // Copied: a callback may subscribe or unsubscribe while the list is walked.
  const auto callbacks = initialized_;
  for (const auto& [id, callback] : callbacks) {
    if (callback) callback();
  }
}

void FacebookService::AddInitialized(platform::HandlerId id, std::function<void()> callback) {
  if (isInitialized_) {
    if (callback) callback();
    return;
  }
  initialized_.emplace_back(id, std::move(callback));
}

platform::HandlerId FacebookService::AddInitialized(std::function<void()> callback) {
  platform::HandlerId id = platform::HandlerId::Unique();
  AddInitialized(id, std::move(callback));
  return id;
}

bool FacebookService::RemoveInitialized(const platform::HandlerId& id) {
  for (auto it = initialized_.rbegin(); it != initialized_.rend(); ++it) {
    if (it->first == id) {
      initialized_.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

void FacebookService::Reflect(platform::TypeBuilder<FacebookService>& type) {
  type.Base<ServiceCreator>().Implements<IVelmoraService>();
}

}  // namespace velmora
