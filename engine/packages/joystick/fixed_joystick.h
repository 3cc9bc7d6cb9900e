#pragma once
// FixedJoystick: the on-screen stick of a phone game, fixed in place. A finger that goes down
// inside its capture area takes the stick until it is lifted; the stick points from the joystick's
// centre towards the finger. Desktop keys (arrows, WASD, heard through KeyDirections) and bots
// drive it through SetExternalInput. It paints itself: a dark disc, a pale ring and the knob.
//
// Layout is in screen fractions (0..1 of the screen's width and height, origin top left), so it
// scales with the window. Direction() is a 2D vector of length 0..1, x right and y up on screen.

#include <glm/vec2.hpp>

#include "engine/ui/screen_element.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

struct Finger;

class FixedJoystick : public ScreenElement {
 public:
  // Content fields.
  glm::vec2 center{0.5f, 0.8f};  // screen fractions
  float radius = 0.16f;          // fraction of the screen's width: full deflection at this distance
  float handleRange = 1.0f;      // scales the radius
  float deadZone = 0.0f;         // deflections below this read as zero
  glm::vec2 captureMin{0.0f, 0.45f};  // capture area, screen fractions
  glm::vec2 captureMax{1.0f, 1.0f};

  // The stick now: touch input when a finger holds it, else the external input.
  glm::vec2 Direction() const;
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  bool IsHeld() const { return fingerIndex_ >= 0; }

  // Keyboard or bot input, used while no finger holds the stick (length clamped to 1).
  void SetExternalInput(glm::vec2 direction);

  // Screen pixels of the centre and of the full-deflection radius (for drawing).
  glm::vec2 CenterPixels() const;
  float RadiusPixels() const;

  void PaintScreen(UiPainter& painter) const override;

  static void Reflect(platform::TypeBuilder<FixedJoystick>& type);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void HandleFingerDown(Finger* finger);
  void HandleFingerUp(Finger* finger);
  glm::vec2 FromPixels(glm::vec2 pixels) const;

  int fingerIndex_ = -1;
  glm::vec2 touchDirection_{0.0f};
  glm::vec2 external_{0.0f};
};

void RegisterJoystickTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
