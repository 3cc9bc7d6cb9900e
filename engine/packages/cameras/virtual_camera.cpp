/*
 * Computes the pose of candidate cameras and keeps the list of those that are live. Enabling a
 * camera appends it to one shared list and disabling removes it. UpdateState settles the position
 * first, then the confinement, then the rotation, and stores the result in the transform, from
 * which State reads it back.
 */
#include "engine/packages/cameras/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/packages/cameras/camera_confiner.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

std::vector<VirtualCamera*>& LiveList() {
  static std::vector<VirtualCamera*> live;
  return live;
}

std::uint64_t g_activations = 0;

}  // namespace

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  CameraState s;
  s.position = a.position + (b.position - a.position) * t;
  s.rotation = Slerp(a.rotation, b.rotation, t);
  s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
  return s;
}

void VirtualCamera::Reflect(platform::TypeBuilder<VirtualCamera>& type) {
  type.Base<Behaviour>()
      .Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("followDamping", &VirtualCamera::followDamping)
      .Field("fieldOfView", &VirtualCamera::fieldOfView)
      .Method("SetPriority", &VirtualCamera::SetPriority);
}

void VirtualCamera::SetFollow(Transform* target) {
  follow = target;
}
void VirtualCamera::SetLookAt(Transform* target) {
  lookAt = target;
}

const std::vector<VirtualCamera*>& VirtualCamera::Live() {
  return LiveList();
}

// A camera that is switched off and on again gets a new, higher number and so counts as the
// latest. The next update jumps to the target instead of gliding from an old position.
void VirtualCamera::OnEnable() {
  activationOrder_ = ++g_activations;
  snap_ = true;
  auto& live = LiveList();
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void VirtualCamera::OnDisable() {
  std::erase(LiveList(), this);
}

void VirtualCamera::UpdateState(float deltaSeconds) {
  Transform& t = transform();
  Vector3 position = t.position();
  if (Transform* target = follow.Get()) {
    const Vector3 desired = target->position() + followOffset;
    if (snap_ || deltaSeconds < 0.0f || followDamping <= 0.0f) {
      position = desired;
    } else {
      // Exponential approach: frame-rate independent, about 63 % of the gap per `followDamping`.
      const float k = 1.0f - std::exp(-deltaSeconds / followDamping);
      // With a damping of 0.5 s and a target at rest, one step of 0.5 s closes 63 % of the gap;
      // two steps of 0.25 s close 39 % each time and leave the same 37 %.
      position += (desired - position) * k;
    }
  }
  // Confining after the damping keeps the glide itself inside the volume, and doing it before the
  // look-at step aims the camera from the place where it really ends up.
  if (const auto* confiner = GetComponent<CameraConfiner>(); confiner && confiner->enabled()) {
    position = confiner->Confine(position);
  }
  t.SetPosition(position);
  if (Transform* target = lookAt.Get()) {
    const Vector3 direction = target->position() - position;
    // A target within about a millionth of a metre gives no usable direction, so the rotation
    // stays as it was.
    if (glm::dot(direction, direction) > 1e-12f) t.SetRotation(LookRotation(direction, axis::up));
  }
  snap_ = false;
}

CameraState VirtualCamera::State() const {
  return CameraState{transform().position(), transform().rotation(), fieldOfView};
}

}  // namespace velmora::engine
