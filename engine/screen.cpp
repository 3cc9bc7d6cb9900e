/*
 * Keeps the surface size and dpi in process-wide variables that hold usable defaults before any
 * setter runs.
 */
#include "engine/screen.h"

#include <algorithm>

namespace velmora::engine {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_dpi = 160.0f;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
void Screen::SetSize(int width, int height) {
  // A 0 by 0 size is stored as 1 by 1, so dividing by width or height stays defined.
  g_width = std::max(width, 1);
  g_height = std::max(height, 1);
}
void Screen::SetDpi(float dpi) { g_dpi = dpi > 0 ? dpi : 160.0f; }

}  // namespace velmora::engine
