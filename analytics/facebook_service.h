#pragma once
// FacebookService: starts the Facebook SDK when the Core initialises and reports when it is ready.
//
// A configuration asset that is its own creator and service (content type "FacebookService").
// Initialize runs the ready step at once when the SDK is already initialised, otherwise starts
// FB::Init and returns; the SDK completes on a later frame. The ready step logs "Facebook
// Initialized" (category "Facebook"), reads as initialised, makes a FacebookConsentHandler (which
// replaces, and stops, the one of an earlier ready step) and runs the Initialized callbacks
// registered so far (they are kept). Disable does nothing. Main thread only; the Initialized
// subscription is not atomic.

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/facebook_consent_handler.h"
#include "core/service.h"
#include "platform/event/handler_id.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

class FacebookService : public ServiceCreator, public IVelmoraService {
 public:
  static constexpr std::string_view LOG_CATEGORY = "Facebook";

  FacebookService();
  ~FacebookService() override;

  // The asset itself (not owned by the locator).
  [[nodiscard]] std::shared_ptr<IVelmoraService> CreateService() override { return Borrow(*this); }

  void Initialize() override;
  void Disable() override {}
  [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }

  // Initialized event. Adding while initialised calls `callback` at once and does not keep it;
  // otherwise it is appended. Remove takes a kept callback out again.
  void AddInitialized(platform::HandlerId id, std::function<void()> callback);
  platform::HandlerId AddInitialized(std::function<void()> callback);
  bool RemoveInitialized(const platform::HandlerId& id);
  [[nodiscard]] size_t InitializedCount() const { return initialized_.size(); }

  static void Reflect(platform::TypeBuilder<FacebookService>& type);

 protected:
  // A freshly loaded asset starts uninitialised.
  void Awake() override { isInitialized_ = false; }

 private:
  void OnFacebookInitialized();

  bool isInitialized_ = false;
  std::vector<std::pair<platform::HandlerId, std::function<void()>>> initialized_;
  std::unique_ptr<FacebookConsentHandler> consentHandler_;
};

}  // namespace velmora
