/*
 * Pulls a camera position back to the closest point of a collider; VirtualCamera::UpdateState
 * calls it after damping and before it writes the transform.
 */
#include "engine/packages/cameras/camera_confiner.h"

#include "engine/physics/collider.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void CameraConfiner::Reflect(platform::TypeBuilder<CameraConfiner>& type) {
  type.Base<Behaviour>().Field("boundingVolume", &CameraConfiner::boundingVolume);
}

void CameraConfiner::SetBoundingVolume(Collider* collider) {
  boundingVolume = collider;
}

Vector3 CameraConfiner::Confine(Vector3 position) const {
  const Collider* volume = boundingVolume.Get();
  if (!volume || !volume->isSimulated()) return position;
  return volume->ClosestPoint(position);
}

}  // namespace velmora::engine
