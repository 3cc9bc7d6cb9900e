#pragma once
// Information lines of the analytics, consent and Facebook services.
//
// They are written through DevLog::Log (severity Log), which drops them before the platform log.
// A listener installed here sees every such line first, with its category, so that development
// tools (and tests) can show what the services report. Main thread only.

#include <functional>
#include <string_view>

namespace velmora {

class AnalyticsLog {
 public:
  using Listener = std::function<void(std::string_view category, std::string_view message)>;

  // Tells the listener, then DevLog::Log(category, message).
  static void Info(std::string_view category, std::string_view message);

  // Replaces the listener (an empty function removes it).
  static void SetListener(Listener listener);
};

}  // namespace velmora
