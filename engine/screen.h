#pragma once
// Screen: the size of the drawing surface in pixels, for UI layout and touch input. The window
// layer sets it when the window opens or resizes; headless runs keep the default portrait phone
// size. Each runtime has its own (runtime_owned.h): set while no runtime runs, it is where the
// runtimes made afterwards start. Screen coordinates have their origin at the top left, x to the
// right, y downwards.

namespace velmora::engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);

  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;
};

}  // namespace velmora::engine
