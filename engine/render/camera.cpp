/*
 * Tracks enabled cameras in a shared list, picks the main one from it, and turns a camera's
 * transform and lens fields into the view used for projection. The view is rebuilt on each call,
 * so changes to the fields show at once.
 */
#include "engine/render/camera.h"

#include "engine/screen.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {
// Shared by all cameras and never reset, so a camera that is disabled and enabled again goes
// behind its equals in depth.
std::uint64_t nextEnableOrder = 1;
}

void Camera::Reflect(platform::TypeBuilder<Camera>& type) {
  type.Base<Behaviour>()
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
}

CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.fieldOfView = fieldOfView;
  v.nearPlane = nearClipPlane;
  v.farPlane = farClipPlane;
  v.clearColor = {backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a};
  return v;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return WorldToScreen(view(), Screen::width(), Screen::height(), world);
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Enabled()) {
    // List order cannot settle ties, because removals shuffle it. With depth 5 twice, enable order
    // 2 beats 3.
    if (!best || c->depth > best->depth ||
        (c->depth == best->depth && c->enableOrder_ < best->enableOrder_))
      best = c;
  }
  return best;
}

void Camera::OnEnable() {
  enableOrder_ = nextEnableOrder++;
  EnabledList<Camera>::Add(this, enabledSlot_);
}
void Camera::OnDisable() {
  EnabledList<Camera>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
