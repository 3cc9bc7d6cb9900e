#pragma once
// JsonLinesAnalyticsPlatform: a development analytics platform that appends every call it
// receives as one JSON object per line to a file, so that game developers (and tests) can see
// what a real back end would get:
//
//   {"op":"initialize","platform":"Dev"}
//   {"op":"sendEvent","platform":"Dev","name":"minutesPlayed","data":{"minutesPassed":1}}
//   {"op":"setProperty","platform":"Dev","name":"game_Time","value":1}
//   {"op":"sendPurchaseEvent","platform":"Dev","price":0.99,"productId":"gems",
//    "quantity":1,"revenueType":"iap","currencyCode":"EUR","transactionId":"T1",
//    "additionalInfo":null}
//   {"op":"setTrackingState","platform":"Dev","state":true}
//
// Values keep their JSON kinds (sdk/facebook/json_value.h). Not part of the shipped
// configuration; DevelopmentAnalyticsServiceCreator builds an analytics service with one.
// A line that cannot be written is reported as an engine error line. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics_platform.h"
#include "analytics/analytics_settings.h"
#include "core/service.h"
#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

class JsonLinesAnalyticsPlatform : public IAnalyticsPlatform {
 public:
  // Lines are appended to `file` (its folder is created when missing). `displayName` is the
  // platform's text in log lines and in the "platform" member.
  JsonLinesAnalyticsPlatform(std::filesystem::path file, PlatformType type = PlatformType::Standard,
                             std::string displayName = "JsonLinesAnalyticsPlatform");

  void Initialize() override;
  void SendEvent(const std::string& name, const AnalyticsData& data) override;
  void SetProperty(const std::string& name, const AnalyticsValue& value) override;
  void SendPurchaseEvent(const PurchaseEventData& purchaseData) override;
  void SetTrackingState(bool state) override;

  // True unless switched off with SetConsent (development runs have no consent of their own).
  [[nodiscard]] bool HasConsent() const override { return hasConsent_; }
  void SetConsent(bool hasConsent) { hasConsent_ = hasConsent; }
  [[nodiscard]] PlatformType Type() const override { return type_; }
  [[nodiscard]] std::string ToString() const override { return displayName_; }

  [[nodiscard]] const std::filesystem::path& File() const { return file_; }

 private:
  void Write(const std::string& jsonLine);

  std::filesystem::path file_;
  PlatformType type_;
  std::string displayName_;
  bool hasConsent_ = true;
};

// Creator asset (content type "DevelopmentAnalyticsServiceCreator") of an analytics service with
// one JsonLinesAnalyticsPlatform writing to `fileName` in the data directory. For development
// configurations in place of AnalyticsServiceCreator.
class DevelopmentAnalyticsServiceCreator : public ServiceCreator {
 public:
  AnalyticsSettings* settings = nullptr;            // content field "settings"
  std::string fileName = "analytics-events.jsonl";  // content field "fileName"
  // Content field "platforms": further platform assets after the JSON-lines one (the delivering
  // platform, which sends only once a collector address is set).
  std::vector<engine::ScriptableObject*> platforms;

  [[nodiscard]] std::shared_ptr<IVelmoraService> CreateService() override;

  static void Reflect(platform::TypeBuilder<DevelopmentAnalyticsServiceCreator>& type);
};

}  // namespace velmora
