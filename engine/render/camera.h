#pragma once
// Camera: where the frame is seen from: its object's position and rotation (the camera looks
// along its forward axis), with a vertical field of view. Virtual cameras and the camera brain move
// the camera's object; the camera itself only describes the lens.
//
// The main camera is the enabled camera with the highest `depth` (the first enabled on a tie).

#include <cstddef>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/enabled_list.h"
#include "engine/render/renderer.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;   // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 300.0f;
  Color backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};
  float depth = 0.0f;

  // The renderer's view of this camera now.
  CameraView view() const;
  // World point to screen pixels (origin top left, engine/screen.h); z is the depth in metres in
  // front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;

  // The main camera, or null.
  static Camera* main();
  static const std::vector<Camera*>& Enabled() { return EnabledList<Camera>::items(); }
  static void Reflect(platform::TypeBuilder<Camera>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EnabledList<Camera>;
  std::size_t enabledSlot_ = EnabledList<Camera>::kNone;
  std::uint64_t enableOrder_ = 0;
};

}  // namespace velmora::engine
