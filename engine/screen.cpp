/*
 * Keeps the surface size and density in a System that only holds state, looked up again on each
 * call.
 */
#include "engine/screen.h"

#include <algorithm>

#include "engine/runtime_owned.h"

namespace velmora::engine {
namespace {
struct ScreenState : System {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = 160.0f;
};
ScreenState& State() {
  return RuntimeOwnedSetting<ScreenState>();
}
}  // namespace

int Screen::width() {
  return State().width;
}
int Screen::height() {
  return State().height;
}
float Screen::dpi() {
  return State().dpi;
}
void Screen::SetSize(int width, int height) {
  // Sizes below 1 are raised to 1, so SetSize(0, 960) stores 1 by 960.
  State().width = std::max(width, 1);
  State().height = std::max(height, 1);
}
void Screen::SetDpi(float dpi) {
  State().dpi = dpi > 0 ? dpi : 160.0f;
}

}  // namespace velmora::engine
