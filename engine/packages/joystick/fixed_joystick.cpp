/*
 * Turns a touch or an outside direction into one stick vector and draws the result. Finger events
 * take and free the stick, and Update refreshes the held direction from the finger's current
 * position. Touch and external input are stored apart, so the external value shows again as soon
 * as the finger is gone. Event handlers are added and removed in matching pairs: Awake with
 * OnDestroy for keys, OnEnable with OnDisable for touch.
 */
#include "engine/packages/joystick/fixed_joystick.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/input/key_directions.h"
#include "engine/packages/touch/touch.h"
#include "engine/register_types.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/ui/ui_painter.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

glm::vec2 ClampLength(glm::vec2 v) {
  const float length = glm::length(v);
  return length > 1.0f ? v / length : v;
}

}  // namespace

void FixedJoystick::Reflect(platform::TypeBuilder<FixedJoystick>& type) {
  type.Base<Behaviour>()
      .Field("center", &FixedJoystick::center)
      .Field("radius", &FixedJoystick::radius)
      .Field("handleRange", &FixedJoystick::handleRange)
      .Field("deadZone", &FixedJoystick::deadZone)
      .Field("captureMin", &FixedJoystick::captureMin)
      .Field("captureMax", &FixedJoystick::captureMax);
}

void RegisterJoystickTypes(platform::TypeRegistry& registry) {
  // Engine types go in first because Reflect names Behaviour as the base.
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.joystick");
  if (!assembly) return;
  assembly->Type<FixedJoystick>("FixedJoystick");
}

glm::vec2 FixedJoystick::CenterPixels() const {
  return {center.x * Screen::width(), center.y * Screen::height()};
}

float FixedJoystick::RadiusPixels() const {
  // Width alone scales the radius, so the stick stays round on any aspect ratio: 0.16 on a
  // 1000-pixel width gives 160 pixels. The floor of one pixel keeps FromPixels from dividing by
  // zero.
  return std::max(radius * handleRange * Screen::width(), 1.0f);
}

glm::vec2 FixedJoystick::FromPixels(glm::vec2 pixels) const {
  glm::vec2 offset = (pixels - CenterPixels()) / RadiusPixels();
  offset.y = -offset.y;  // screen y grows downwards; the stick's y points up
  offset = ClampLength(offset);
  // Deflection past the dead zone is not rescaled: with a dead zone of 0.2, 0.19 reads as zero and
  // 0.21 stays 0.21.
  return glm::length(offset) < deadZone ? glm::vec2(0.0f) : offset;
}

glm::vec2 FixedJoystick::Direction() const {
  if (IsHeld()) return touchDirection_;
  return glm::length(external_) < deadZone ? glm::vec2(0.0f) : external_;
}

void FixedJoystick::SetExternalInput(glm::vec2 direction) {
  // Stored even while a finger holds the stick; the dead zone is applied on reading, in Direction.
  external_ = ClampLength(direction);
}

void FixedJoystick::PaintScreen(UiPainter& painter) const {
  const glm::vec2 middle = CenterPixels();
  const float r = RadiusPixels();
  painter.Circle(middle, r, {0.05f, 0.08f, 0.15f, 0.28f}, true, 0);
  // The ring is 5% of the radius wide, so 8 pixels at 160, and 2 pixels for any radius under 40.
  painter.Circle(middle, r, {1, 1, 1, 0.55f}, false, std::max(2.0f, r * 0.05f));
  const glm::vec2 d = Direction();
  const glm::vec2 knob = middle + glm::vec2(d.x, -d.y) * r;  // the stick's y points up
  painter.Circle(knob, r * 0.42f, {1, 1, 1, IsHeld() ? 0.9f : 0.7f}, true, 0);
}

// The keys reach the stick for its whole life, enabled or not, as a bot's input does.
void FixedJoystick::Awake() {
  if (Runtime* runtime = Runtime::Current())
    KeyDirections::Of(*runtime).OnDirection.AddOnce(this, &FixedJoystick::SetExternalInput);
}

void FixedJoystick::OnDestroy() {
  if (Runtime* runtime = Runtime::Current())
    if (KeyDirections* keys = runtime->GetSystem<KeyDirections>())
      keys->OnDirection.Remove(this, &FixedJoystick::SetExternalInput);
}

void FixedJoystick::OnEnable() {
  ScreenElement::OnEnable();
  Touch::OnFingerDown.AddOnce(this, &FixedJoystick::HandleFingerDown);
  Touch::OnFingerUp.AddOnce(this, &FixedJoystick::HandleFingerUp);
}

void FixedJoystick::OnDisable() {
  ScreenElement::OnDisable();
  Touch::OnFingerDown.Remove(this, &FixedJoystick::HandleFingerDown);
  Touch::OnFingerUp.Remove(this, &FixedJoystick::HandleFingerUp);
  // Forget the finger, since its lift would go unheard while disabled; external_ is kept.
  fingerIndex_ = -1;
  touchDirection_ = glm::vec2(0.0f);
}

void FixedJoystick::HandleFingerDown(Finger* finger) {
  // The first finger keeps the stick; later ones are ignored until it lifts.
  if (IsHeld() || !finger) return;
  const glm::vec2 p{finger->screenPosition.x / Screen::width(),
                    finger->screenPosition.y / Screen::height()};
  if (p.x < captureMin.x || p.y < captureMin.y || p.x > captureMax.x || p.y > captureMax.y) return;
  fingerIndex_ = finger->index;
  touchDirection_ = FromPixels(finger->screenPosition);
}

void FixedJoystick::HandleFingerUp(Finger* finger) {
  if (finger && finger->index == fingerIndex_) {
    fingerIndex_ = -1;
    touchDirection_ = glm::vec2(0.0f);
  }
}

void FixedJoystick::Update() {
  if (!IsHeld()) return;
  // Only down and up events are subscribed to, so movement is picked up here by polling.
  for (const Finger& f : Touch::Fingers()) {
    if (f.index == fingerIndex_) {
      touchDirection_ = FromPixels(f.screenPosition);
      return;
    }
  }
  fingerIndex_ = -1;  // lifted without an event (released by a reset)
  touchDirection_ = glm::vec2(0.0f);
}

}  // namespace velmora::engine
