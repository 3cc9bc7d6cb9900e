#pragma once
// DebugConsole: the in-game developer overlay. Shows the frame time, the number of objects and any
// counters the host adds (physics bodies, ...), and the options class of the game, found by name
// through the type registry: each of its public parameterless static methods is offered as a
// button. Drawn with Dear ImGui by the UI system while visible; toggled with F1 or the backquote
// key in a window.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::platform {
class TypeRegistry;
class TypeInfo;
}  // namespace velmora::platform

namespace velmora::engine {

class Runtime;

class DebugConsole {
 public:
  // Registered name of the options class.
  std::string optionsTypeName = "DebugOptions";

  bool visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  void Toggle() { visible_ = !visible_; }

  // Adds (or replaces) a counter shown as "<name>: <value>".
  void SetCounter(std::string name, std::function<long()> value);
  // Frame-time statistics (smoothed), fed once per frame with the real frame time in seconds.
  void AddFrameTime(float seconds);
  float averageFrameMilliseconds() const { return averageMs_; }

  // The options class, or null when this build has none.
  const platform::TypeInfo* FindOptions(const platform::TypeRegistry& registry) const;
  // Names of the options' buttons (public parameterless static methods), in declaration order.
  std::vector<std::string> OptionNames(const platform::TypeRegistry& registry) const;
  // Runs the option of that name; false when there is none.
  bool RunOption(const platform::TypeRegistry& registry, const std::string& name) const;
  // Lines of the statistics block ("Frame: 16.7 ms (60 fps)", "Objects: 12", counters...).
  std::vector<std::string> StatusLines(const Runtime& runtime) const;

  // Draws the console window into the current ImGui frame.
  void Draw(Runtime& runtime);

 private:
  bool visible_ = false;
  float averageMs_ = 0;
  std::vector<std::pair<std::string, std::function<long()>>> counters_;
};

}  // namespace velmora::engine
