#pragma once
// Pieces shared by the analytics tests: platforms that record their calls into one journal, a
// capture of the information lines, and a Core built in code with the consent and analytics
// services (and optionally the Facebook service) over an in-memory store.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/analytics_handler.h"
#include "analytics/analytics_platform.h"
#include "analytics/analytics_service.h"
#include "analytics/facebook_service.h"
#include "analytics/purchase_event_data.h"
#include "analytics/register_types.h"
#include "analytics/user_consent_service.h"
#include "analytics/user_consent_service_creator.h"
#include "core/core.h"
#include "devlog/dev_log.h"
#include "engine/application.h"
#include "sdk/facebook/fb.h"
#include "tests/core/core_test_support.h"
#include "tests/persistence/temp_dir.h"
#include "time/unbiased_time.h"

namespace velmora::testing {

// One call a platform received, in the order of the whole test.
struct PlatformCall {
  std::string platform;
  std::string op;  // Initialize, SendEvent, SetProperty, SendPurchaseEvent, SetTrackingState
  std::string name;
  const AnalyticsData* data = nullptr;  // the dictionary object passed (SendEvent)
  AnalyticsData dataCopy;
  AnalyticsValue value;
  bool state = false;
};

using CallLog = std::vector<PlatformCall>;

// A platform that records every call; consent, type and failures are switches of the test.
class RecordingPlatform : public IAnalyticsPlatform {
 public:
  RecordingPlatform(CallLog& log, std::string name, PlatformType type = PlatformType::Standard)
      : log_(&log), name_(std::move(name)), type_(type) {}

  void Initialize() override {
    Record("Initialize");
    if (throwOnInitialize) throw std::runtime_error(name_ + " cannot start");
  }
  void SendEvent(const std::string& name, const AnalyticsData& data) override {
    PlatformCall& call = Record("SendEvent", name);
    call.data = &data;
    call.dataCopy = data;
    if (throwOnSend) throw std::runtime_error(name_ + " lost the event");
  }
  void SetProperty(const std::string& name, const AnalyticsValue& value) override {
    Record("SetProperty", name).value = value;
    if (throwOnSend) throw std::runtime_error(name_ + " lost the property");
  }
  void SendPurchaseEvent(const PurchaseEventData& purchaseData) override {
    Record("SendPurchaseEvent", purchaseData.productId.value_or(""));
    if (throwOnPurchase) throw std::runtime_error(name_ + " rejected the purchase");
  }
  void SetTrackingState(bool state) override {
    Record("SetTrackingState").state = state;
    if (throwOnTracking) throw std::runtime_error(name_ + " cannot switch");
  }
  bool HasConsent() const override {
    if (throwOnConsent) throw std::runtime_error(name_ + " cannot tell its consent");
    return consent;
  }
  PlatformType Type() const override { return type_; }
  std::string ToString() const override { return name_; }

  bool consent = true;
  bool throwOnInitialize = false;
  bool throwOnSend = false;
  bool throwOnPurchase = false;
  bool throwOnTracking = false;
  bool throwOnConsent = false;

 private:
  PlatformCall& Record(std::string op, std::string name = {}) {
    PlatformCall& call = log_->emplace_back();
    call.platform = name_;
    call.op = std::move(op);
    call.name = std::move(name);
    return call;
  }

  CallLog* log_;
  std::string name_;
  PlatformType type_;
};

// A second class, for the per-class operations.
class OtherRecordingPlatform : public RecordingPlatform {
 public:
  using RecordingPlatform::RecordingPlatform;
};

// "Platform.Op(name)" / "Platform.SetTrackingState(true)" for compact expectations.
inline std::vector<std::string> Summary(const CallLog& log) {
  std::vector<std::string> out;
  for (const PlatformCall& call : log) {
    std::string text = call.platform + "." + call.op;
    if (call.op == "SetTrackingState") {
      text += call.state ? "(true)" : "(false)";
    } else if (!call.name.empty()) {
      text += "(" + call.name + ")";
    }
    out.push_back(text);
  }
  return out;
}

// The information lines (severity Log) of the analytics, consent and Facebook services
// ("category: message"), as DevLog's line observer sees them.
class AnalyticsLogCapture {
 public:
  AnalyticsLogCapture() {
    DevLog::SetLineObserver(
        [this](LogType type, std::string_view category, std::string_view message) {
          if (type == LogType::Log && IsAnalyticsCategory(category)) {
            lines.push_back(std::string(category) + ": " + std::string(message));
          }
        });
  }
  ~AnalyticsLogCapture() { DevLog::SetLineObserver({}); }
  AnalyticsLogCapture(const AnalyticsLogCapture&) = delete;
  AnalyticsLogCapture& operator=(const AnalyticsLogCapture&) = delete;

  std::vector<std::string> lines;

 private:
  static bool IsAnalyticsCategory(std::string_view category) {
    return category == AnalyticsHandler::kLogCategory ||
           category == UserConsentService::kLogCategory ||
           category == FacebookService::LOG_CATEGORY;
  }
};

// A creator that hands out a service made by the test.
class FixedServiceCreator : public ServiceCreator {
 public:
  explicit FixedServiceCreator(std::shared_ptr<IVelmoraService> service)
      : service_(std::move(service)) {}
  std::shared_ptr<IVelmoraService> CreateService() override { return service_; }

 private:
  std::shared_ptr<IVelmoraService> service_;
};

// Makes the data directory a fresh temporary folder and restores the previous one afterwards.
class TempDataDirectory {
 public:
  TempDataDirectory() : previous_(engine::Application::persistentDataPath()) {
    engine::Application::SetPersistentDataPath(dir_.path());
  }
  ~TempDataDirectory() { engine::Application::SetPersistentDataPath(previous_); }
  TempDataDirectory(const TempDataDirectory&) = delete;
  TempDataDirectory& operator=(const TempDataDirectory&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  std::filesystem::path previous_;
  TempDir dir_{"velmora-analytics-"};
};

// Resets the program-wide state this subsystem keeps (first-session flag, SDK, development-build
// flag) before and after a test.
class ProgramState {
 public:
  ProgramState() { Reset(); }
  ~ProgramState() { Reset(); }
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  // Tests run as a development build, whatever the build type (the "[Analytics]" lines are on).
  static void Reset() {
    StandardProperties::IsFirstSession = true;
    facebook::FB::ResetForTests();
    engine::Application::SetDebugBuild(true);
  }
};

// A Core made in code with the consent service and an analytics service over the test's
// platforms (a CoreWorld, see tests/core/core_test_support.h). StartCore lets the clock take its
// network time first, so that the Core's time reads kNetworkTime during initialisation.
class AnalyticsCoreTest : public CoreWorld {
 protected:
  ~AnalyticsCoreTest() override { core.reset(); }

  // Builds the services (platforms as given) and initialises the Core.
  void StartCore(std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms = {},
                 bool withFacebook = false) {
    analytics = std::make_shared<AnalyticsService>(&analyticsSettings, std::move(platforms));
    analyticsCreator = std::make_unique<FixedServiceCreator>(analytics);
    consentCreator.settings = &consentSettings;
    core->serviceCreators = {analyticsCreator.get(), &consentCreator};
    if (withFacebook) core->serviceCreators.push_back(&facebookService);
    UnbiasedTime::Instance();
    world.Step();
    core->Initialize();
    consent = Core::GetService<UserConsentService>();
    ASSERT_NE(consent, nullptr);
  }

  // Quits the running Core (saves) and makes a new Core over the same store: a new program run.
  void Restart(std::vector<std::shared_ptr<IAnalyticsPlatform>> platforms = {},
               bool withFacebook = false) {
    core->OnQuit();
    consent = nullptr;
    analyticsCreator.reset();
    analytics.reset();
    core = MakeCore();
    StandardProperties::IsFirstSession = true;
    StartCore(std::move(platforms), withFacebook);
  }

  template <class P = RecordingPlatform>
  std::shared_ptr<P> Platform(std::string name, PlatformType type = PlatformType::Standard) {
    return std::make_shared<P>(calls, std::move(name), type);
  }

  ProgramState programState;
  CallLog calls;
  AnalyticsLogCapture infoLines;
  AnalyticsSettings analyticsSettings;
  UserConsentSettings consentSettings;
  UserConsentServiceCreator consentCreator;
  FacebookService facebookService;
  std::shared_ptr<AnalyticsService> analytics;
  std::unique_ptr<FixedServiceCreator> analyticsCreator;
  UserConsentService* consent = nullptr;
};

}  // namespace velmora::testing
