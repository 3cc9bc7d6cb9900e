/*
 * Builds the overlay's contents afresh on each visible draw: the status lines combine the smoothed
 * frame time, the runtime's object count, the host's counter callbacks and the time scale, while
 * the buttons come from the registered type named by optionsTypeName. Listing and running options
 * each look the type up again, so neither depends on a window having been drawn.
 */
#include "engine/ui/debug_console.h"

#include <cstdio>

#include <imgui.h>

#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui/ui_font.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void DebugConsole::SetCounter(std::string name, std::function<long()> value) {
  for (auto& [existing, fn] : counters_) {
    if (existing == name) {
      // Replacing the callback in place keeps the counter's position among the status lines.
      fn = std::move(value);
      return;
    }
  }
  counters_.emplace_back(std::move(name), std::move(value));
}

void DebugConsole::AddFrameTime(float seconds) {
  const float ms = seconds * 1000.0f;
  // The first sample seeds the average, then each frame closes 5% of the gap: from 16 ms, a 36 ms
  // frame gives 15.2 + 1.8 = 17 ms.
  averageMs_ = averageMs_ <= 0 ? ms : averageMs_ * 0.95f + ms * 0.05f;
}

const platform::TypeInfo* DebugConsole::FindOptions(const platform::TypeRegistry& registry) const {
  return registry.Find(optionsTypeName);
}

std::vector<std::string> DebugConsole::OptionNames(const platform::TypeRegistry& registry) const {
  std::vector<std::string> names;
  if (const platform::TypeInfo* type = FindOptions(registry)) {
    for (const platform::MethodInfo& m : type->Methods())
      if (m.isStatic && !m.HasParameter()) names.push_back(m.name);
  }
  return names;
}

bool DebugConsole::RunOption(const platform::TypeRegistry& registry,
                             const std::string& name) const {
  const platform::TypeInfo* type = FindOptions(registry);
  const platform::MethodInfo* method = type ? type->FindMethod(name, false) : nullptr;
  // Invoke below gets null as its object, so an instance method has to be turned away here.
  if (!method || !method->isStatic) return false;
  return method->Invoke(nullptr);
}

std::vector<std::string> DebugConsole::StatusLines(const Runtime& runtime) const {
  std::vector<std::string> lines;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "Frame: %.1f ms (%.0f fps)", averageMs_,
                averageMs_ > 0 ? 1000.0f / averageMs_ : 0.0f);
  lines.emplace_back(buffer);
  lines.push_back("Objects: " + std::to_string(runtime.allObjects().size()));
  // Calling an empty std::function would throw, so a counter without a callback shows 0.
  for (const auto& [name, value] : counters_)
    lines.push_back(name + ": " + std::to_string(value ? value() : 0));
  std::snprintf(buffer, sizeof buffer, "Time scale: %.2f", Time::timeScale());
  lines.emplace_back(buffer);
  return lines;
}

void DebugConsole::Draw(Runtime& runtime) {
  if (!visible_) return;
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  // Passing &visible_ gives the window a close button that clears the flag, so the next Draw
  // returns early.
  if (ImGui::Begin("Debug console", &visible_, ImGuiWindowFlags_AlwaysAutoResize)) {
    // Drawn unformatted, so a percent sign in a counter's name is not read as a format specifier.
    for (const std::string& line : StatusLines(runtime)) ImGui::TextUnformatted(line.c_str());
    const std::vector<std::string> options = OptionNames(runtime.registry());
    ImGui::Separator();
    if (!FindOptions(runtime.registry())) {
      ImGui::TextDisabled("no options class '%s'", optionsTypeName.c_str());
    } else if (options.empty()) {
      ImGui::TextDisabled("no options");
    }
    for (const std::string& name : options)
      if (ImGui::Button(name.c_str())) (void)RunOption(runtime.registry(), name);
  }
  // ImGui needs End() after every Begin(), even one that returned false for a collapsed window.
  ImGui::End();
}

}  // namespace velmora::engine
