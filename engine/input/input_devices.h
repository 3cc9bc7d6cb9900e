#pragma once
// InputDevices: turns a desktop's devices into the phone game's input.
//  - The left mouse button is a finger (index kMouseFinger) at the pointer, moving with it.
//  - Touch-screen fingers are fingers (indices from kTouchFingerBase on), at their screen pixels.
//    The mouse events SDL makes up from touches are ignored, so a touch is one finger, not two.
//  - Arrow keys and WASD are raised as the runtime's KeyDirections; the fixed joystick takes them
//    as its external input (a finger on the stick still wins). Opposite keys cancel; diagonals
//    have length 1.
//  - The space bar is a finger (index kSpaceFinger) held while the key is down, placed at
//    `spaceFingerPosition` (screen fractions; by default above the joystick's capture area).
// Losing focus lifts every finger and releases the keys.
// Window coordinates are scaled to drawable pixels (the Screen's), for high-density displays.
// Main thread only; feed it every SDL event, then call Apply() once before each frame.

#include <glm/vec2.hpp>

union SDL_Event;

namespace velmora::engine {

class InputDevices {
 public:
  static constexpr int kMouseFinger = 0;
  static constexpr int kSpaceFinger = 1;
  static constexpr int kTouchFingerBase = 10;

  glm::vec2 spaceFingerPosition{0.5f, 0.3f};

  // Window size in window coordinates (SDL_GetWindowSize); pixels per window unit follow from the
  // Screen's size. Without it window coordinates are taken as pixels.
  void SetWindowSize(int width, int height);

  // Handles one event; true when it was an input event this class used.
  bool HandleEvent(const SDL_Event& event);
  // Raises the keys' direction (KeyDirections of the current runtime).
  void Apply() const;

  // The keys' direction now (x right, y up, length 0..1).
  glm::vec2 KeyDirection() const;
  bool mouseDown() const { return mouseDown_; }

  // Lifts every finger and releases the keys (focus lost).
  void ReleaseAll();

 private:
  glm::vec2 ToPixels(float x, float y) const;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  bool space_ = false;
  bool mouseDown_ = false;
  int windowWidth_ = 0, windowHeight_ = 0;
};

}  // namespace velmora::engine
