#pragma once
// VirtualCamera: one candidate view of the scene. The camera brain (camera_brain.h) shows the live
// virtual camera with the highest priority and blends when that changes; a virtual camera is live
// while it is enabled on an active object, so showing or hiding its object hands the view over.
//
// Pose: with a follow target the camera sits at the target's world position + `followOffset`
// (world axes), approaching it with `followDamping` (seconds to close about 63 % of the gap; 0
// rigid); without one it stays where its transform is. With a look-at target it turns to face it;
// otherwise it keeps its transform's rotation. A CameraConfiner on the same object then keeps the
// position inside its volume. The brain updates every live camera once per frame (UpdateState)
// and writes the result to the camera's own transform.
//
// Content fields: "priority" (10), "follow", "lookAt" (transform references, may be empty),
// "followOffset" ((0, 10, -10) m), "followDamping" (0 s), "fieldOfView" (60 degrees).

#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

/// What a camera shows: where it is, where it looks, how wide.
struct CameraState {
  Vector3 position{0.0f};
  Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;  ///< vertical, degrees

  /// Position and field of view linearly, rotation spherically; t clamped to 0..1.
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

class VirtualCamera : public Behaviour {
 public:
  int priority = 10;
  Handle<Transform> follow;
  Handle<Transform> lookAt;
  Vector3 followOffset{0.0f, 10.0f, -10.0f};
  float followDamping = 0.0f;
  float fieldOfView = 60.0f;

  void SetPriority(int value) { priority = value; }
  void SetFollow(Transform* target);
  void SetLookAt(Transform* target);

  /// Brings the pose up to date for a frame of `deltaSeconds` (damping) and writes it to the
  /// transform. A negative delta, or the first update after becoming live, skips the damping.
  void UpdateState(float deltaSeconds);
  /// The pose of the latest update (the transform's pose before the first one).
  CameraState State() const;
  /// Live: enabled on an active object.
  bool IsLive() const { return isActiveAndEnabled(); }
  /// Larger for cameras that went live later (ties of priority go to the latest).
  std::uint64_t activationOrder() const { return activationOrder_; }

  /// The live virtual cameras, in the order they went live.
  static const std::vector<VirtualCamera*>& Live();

  static void Reflect(platform::TypeBuilder<VirtualCamera>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t activationOrder_ = 0;
  bool snap_ = true;
};

}  // namespace velmora::engine
