/*
 * Looks up two objects by tag once, in Awake, and hands them to the camera components: one
 * object's collider bounds the confiner, the other's transform is followed.
 */
#include "game/cam_bounds_finder.h"

#include "engine/game_object.h"
#include "engine/packages/cameras/camera_confiner.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/physics/collider.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void CamBoundsFinder::Awake() {
  engine::GameObject* bounds = engine::GameObject::FindWithTag(camBoundsTag);
  engine::GameObject* follow = engine::GameObject::FindWithTag(followTargetTag);
  // Either component may be absent and is then skipped. If no object has the tag, null is passed
  // on instead of the call being left out.
  if (auto* confiner = GetComponent<engine::CameraConfiner>())
    confiner->SetBoundingVolume(bounds ? bounds->GetComponent<engine::Collider>() : nullptr);
  if (auto* camera = GetComponent<engine::VirtualCamera>())
    camera->SetFollow(follow ? &follow->transform() : nullptr);
}

void CamBoundsFinder::Reflect(platform::TypeBuilder<CamBoundsFinder>& t) {
  t.Base<engine::Behaviour>()
      .Field("camBoundsTag", &CamBoundsFinder::camBoundsTag)
      .Field("followTargetTag", &CamBoundsFinder::followTargetTag);
}

}  // namespace velmora::game
