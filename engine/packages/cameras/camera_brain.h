#pragma once
// CameraBrain: sits on the rendering camera's object and moves it. Every LateUpdate it updates
// the live virtual cameras, picks the one with the highest priority (on a tie the one that went
// live last), blends from the previous view to it over `blendTime` seconds when the choice changes,
// adds camera shake, and writes the result to its own transform and the field of view to the
// Camera on the same object (when there is one). The renderer reads both from there.
//
// The first choice, and any choice while `blendTime` is 0 or `blendStyle` is Cut, is a cut. A
// blend starts from the view shown at the moment of the change, so a change in mid-blend
// continues smoothly. Without a live virtual camera the transform is left as it is.
// The brain runs on game time, or unscaled time with `ignoreTimeScale` (blends and shakes during
// slow motion then keep their real speed).
//
// Content fields: "blendTime" (1 s), "blendStyle" ("EaseInOut", "Linear", "Cut"),
// "ignoreTimeScale" (false).

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/packages/cameras/virtual_camera.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

enum class CameraBlendStyle { Cut, Linear, EaseInOut };

/// A decaying shake of the view: `amplitude` metres of positional wobble at `frequency` Hz,
/// fading linearly to nothing over `duration` seconds.
struct CameraShakeDef {
  float amplitude = 0.2f;
  float frequency = 20.0f;
  float duration = 0.3f;
};

class CameraBrain : public Behaviour {
 public:
  float blendTime = 1.0f;
  CameraBlendStyle blendStyle = CameraBlendStyle::EaseInOut;
  bool ignoreTimeScale = false;

  /// The virtual camera shown (the blend's destination while blending), or null.
  VirtualCamera* ActiveCamera() const { return active_.Get(); }
  bool IsBlending() const { return blending_; }
  /// The view written to the transform by the latest LateUpdate (shake included).
  const CameraState& OutputState() const { return output_; }

  /// Adds a shake; several add up.
  void AddShake(const CameraShakeDef& shake);
  /// Shakes still running.
  int ActiveShakeCount() const { return static_cast<int>(shakes_.size()); }

  /// The first brain on an active object, or null.
  static CameraBrain* Main();

  static void Reflect(platform::TypeBuilder<CameraBrain>& type);

 protected:
  void LateUpdate() override;

 private:
  struct Shake {
    CameraShakeDef def;
    float elapsed = 0;
    float phase = 0;
  };
  Vector3 ShakeOffset(float deltaSeconds);

  Handle<VirtualCamera> active_;
  bool blending_ = false;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  CameraState blendFrom_;
  CameraState output_;
  std::vector<Shake> shakes_;
  int shakeCounter_ = 0;
  Vector3 lastShake_{0.0f};
  bool hasOutput_ = false;
};

/// Registers VirtualCamera, CameraConfiner, CameraBrain, CameraShakeDef and CameraBlendStyle in
/// assembly "velmora.engine.cameras" (after the physics types, for the confiner's collider).
void RegisterCameraTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
