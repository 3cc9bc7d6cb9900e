#pragma once

#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

// Settings asset of the analytics service (content type "AnalyticsSettings").
class AnalyticsSettings : public engine::ScriptableObject {
 public:
  // Log analytics events (development only). Content field "logAnalyticsEvents".
  bool logAnalyticsEvents = true;

  // Whether "[Analytics]" lines are written: a development build and logAnalyticsEvents.
  [[nodiscard]] bool LogAnalyticsEvents() const;

  static void Reflect(platform::TypeBuilder<AnalyticsSettings>& type);
};

}  // namespace velmora
