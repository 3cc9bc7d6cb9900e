/*
 * Records each analytics call as a line of JSON in a file and builds a development analytics
 * service around that recorder. Every platform method assembles one object, starting with "op" and
 * "platform", and passes its text to Write, which appends it or logs an error. The creator puts
 * the recorder first in the platform list, followed by the configured platforms.
 */
#include "analytics/json_lines_analytics_platform.h"

#include <nlohmann/json.hpp>

#include "analytics/analytics_json.h"
#include "analytics/analytics_service.h"
#include "analytics/analytics_service_creator.h"
#include "analytics/purchase_event_data.h"
#include "engine/application.h"
#include "engine/log.h"
#include "platform/registry/type_registry.h"
#include "sdk/facebook/json_lines.h"
#include "sdk/facebook/json_value.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;


}  // namespace

JsonLinesAnalyticsPlatform::JsonLinesAnalyticsPlatform(std::filesystem::path file,
                                                       PlatformType type, std::string displayName)
    : file_(std::move(file)), type_(type), displayName_(std::move(displayName)) {}

void JsonLinesAnalyticsPlatform::Initialize() {
  // Json is the ordered variant, so members appear in the order they are assigned and "op" leads
  // every line.
  Json line;
  line["op"] = "initialize";
  line["platform"] = displayName_;
  Write(line.dump());
}

// Consent is not checked here or in the other calls; what arrives is written even after
// SetConsent(false).
void JsonLinesAnalyticsPlatform::SendEvent(const std::string& name, const AnalyticsData& data) {
  Json line;
  line["op"] = "sendEvent";
  line["platform"] = displayName_;
  line["name"] = name;
  line["data"] = AnalyticsDataJson(data);
  Write(line.dump());
}

void JsonLinesAnalyticsPlatform::SetProperty(const std::string& name, const AnalyticsValue& value) {
  Json line;
  line["op"] = "setProperty";
  line["platform"] = displayName_;
  line["name"] = name;
  line["value"] = facebook::ValueToJson(value);
  Write(line.dump());
}

void JsonLinesAnalyticsPlatform::SendPurchaseEvent(const PurchaseEventData& purchaseData) {
  Json line;
  line["op"] = "sendPurchaseEvent";
  line["platform"] = displayName_;
  // Kept in a named variable because items() refers to the object it is called on; a temporary
  // would be gone before the loop ran.
  const Json purchase = PurchaseJson(purchaseData);
  // Purchase members go to the top level rather than under "data". They are assigned after "op"
  // and "platform", so a purchase key with either name would overwrite it.
  for (const auto& [key, value] : purchase.items()) line[key] = value;
  Write(line.dump());
}

// Only logs the state: HasConsent() does not follow it and changes through SetConsent alone.
void JsonLinesAnalyticsPlatform::SetTrackingState(bool state) {
  Json line;
  line["op"] = "setTrackingState";
  line["platform"] = displayName_;
  line["state"] = state;
  Write(line.dump());
}

// A failed write loses that line and is not reported to the caller, so the game carries on.
void JsonLinesAnalyticsPlatform::Write(const std::string& jsonLine) {
  if (!facebook::AppendJsonLine(file_, jsonLine)) {
    engine::Debug::LogError("[Analytics] Could not write " + file_.string());
  }
}

// Each call makes a new recorder, but for an unchanged data path and `fileName` they append to the
// same file.
std::shared_ptr<IVelmoraService> DevelopmentAnalyticsServiceCreator::CreateService() {
  auto platform = std::make_shared<JsonLinesAnalyticsPlatform>(
      engine::Application::persistentDataPath() / fileName);
  std::vector<std::shared_ptr<IAnalyticsPlatform>> all{platform};
  // PlatformsOf turns the asset pointers into platform pointers, which are moved into the list
  // behind the recorder.
  for (auto& other : PlatformsOf(platforms)) all.push_back(std::move(other));
  return std::make_shared<AnalyticsService>(settings, std::move(all));
}

void DevelopmentAnalyticsServiceCreator::Reflect(
    platform::TypeBuilder<DevelopmentAnalyticsServiceCreator>& type) {
  type.Base<ServiceCreator>()
      .Field("settings", &DevelopmentAnalyticsServiceCreator::settings)
      .Field("fileName", &DevelopmentAnalyticsServiceCreator::fileName)
      .Field("platforms", &DevelopmentAnalyticsServiceCreator::platforms);
}

}  // namespace velmora
