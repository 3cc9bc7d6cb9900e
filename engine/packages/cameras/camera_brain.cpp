/*
 * Chooses one live virtual camera per LateUpdate and writes its view to this object's transform
 * and Camera. Each candidate is updated before its priority is compared, then the winner's state
 * passes through an optional blend and has the shake added last. output_ and lastShake_ carry the
 * shown view and its shake over to the next step, where a new blend may start from them.
 */
#include "engine/packages/cameras/camera_brain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/cameras/camera_confiner.h"
#include "engine/physics/register_physics_types.h"
#include "engine/register_types.h"
#include "engine/render/camera.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void CameraBrain::Reflect(platform::TypeBuilder<CameraBrain>& type) {
  type.Base<Behaviour>()
      .Field("blendTime", &CameraBrain::blendTime)
      .Field("blendStyle", &CameraBrain::blendStyle)
      .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

namespace {
void ReflectShake(platform::TypeBuilder<CameraShakeDef>& type) {
  type.Field("amplitude", &CameraShakeDef::amplitude)
      .Field("frequency", &CameraShakeDef::frequency)
      .Field("duration", &CameraShakeDef::duration);
}
}  // namespace

void RegisterCameraTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  RegisterPhysicsTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.cameras");
  if (!assembly) return;
  assembly->Enum<CameraBlendStyle>("CameraBlendStyle")
      .Member("Cut", CameraBlendStyle::Cut)
      .Member("Linear", CameraBlendStyle::Linear)
      .Member("EaseInOut", CameraBlendStyle::EaseInOut);
  auto shake = assembly->Type<CameraShakeDef>("CameraShakeDef");
  ReflectShake(shake);
  assembly->Type<VirtualCamera>("VirtualCamera");
  assembly->Type<CameraConfiner>("CameraConfiner");
  assembly->Type<CameraBrain>("CameraBrain");
}

CameraBrain* CameraBrain::Main() {
  return FindObjectOfType<CameraBrain>();
}

void CameraBrain::AddShake(const CameraShakeDef& shake) {
  // ShakeOffset divides by the duration, so a zero must not get into the list.
  if (shake.duration <= 0.0f || shake.amplitude <= 0.0f) return;
  // Each shake gets its own phase so that two at once do not cancel or double exactly.
  const float phase = static_cast<float>(++shakeCounter_) * 2.39996f;
  shakes_.push_back(Shake{shake, 0.0f, phase});
}

// Ages the shakes as well as summing them, so call it once per step. A shake of amplitude 0.2 and
// duration 0.3 is down to a strength of 0.1 after 0.15 s.
Vector3 CameraBrain::ShakeOffset(float dt) {
  Vector3 offset{0.0f};
  for (Shake& s : shakes_) {
    s.elapsed += dt;
    const float fade = 1.0f - std::clamp(s.elapsed / s.def.duration, 0.0f, 1.0f);
    const float w = 2.0f * std::numbers::pi_v<float> * s.def.frequency * s.elapsed + s.phase;
    // Three incommensurate rates per axis: a wobble without a visible repeat.
    offset +=
        s.def.amplitude * fade *
        Vector3(std::sin(w), std::sin(w * 1.3137f + 1.7f), std::sin(w * 0.7719f + 4.1f) * 0.5f);
  }
  std::erase_if(shakes_, [](const Shake& s) { return s.elapsed >= s.def.duration; });
  return offset;
}

void CameraBrain::LateUpdate() {
  const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Copy: updating a camera may not change the list, but a confiner's collider query could run
  // arbitrary sync code; the copy keeps the loop safe either way.
  const std::vector<VirtualCamera*> live = VirtualCamera::Live();
  VirtualCamera* best = nullptr;
  for (VirtualCamera* cam : live) {
    cam->UpdateState(dt);
    if (!best || cam->priority > best->priority ||
        (cam->priority == best->priority && cam->activationOrder() > best->activationOrder())) {
      best = cam;
    }
  }
  if (!best) {
    active_.Reset();
    blending_ = false;
    // Called only to let running shakes expire. lastShake_ keeps its value because output_ still
    // contains that offset.
    ShakeOffset(dt);
    return;
  }
  if (active_.Get() != best) {
    // Without an earlier output there is no view to blend from, so the first choice cuts.
    const bool cut = !hasOutput_ || blendTime <= 0.0f || blendStyle == CameraBlendStyle::Cut;
    active_ = best;
    blending_ = !cut;
    blendElapsed_ = 0.0f;
    // Copied so that changing blendTime later does not disturb a blend under way.
    blendDuration_ = blendTime;
    blendFrom_ = output_;
    // Starts from the view without its shake; otherwise the old offset would be frozen into the
    // blend and the new shake added on top.
    blendFrom_.position -= lastShake_;
  }
  CameraState view = best->State();
  if (blending_) {
    blendElapsed_ += dt;
    float t = std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
    if (blendStyle == CameraBlendStyle::EaseInOut) t = t * t * (3.0f - 2.0f * t);
    // The destination is read afresh each step, so a moving camera is followed during the blend. A
    // quarter of the way through, EaseInOut gives 0.0625 * 2.5 = 0.156.
    view = CameraState::Lerp(blendFrom_, view, t);
    if (blendElapsed_ >= blendDuration_) blending_ = false;
  }
  // Added after the blend so that shakes keep their full strength while views change.
  lastShake_ = ShakeOffset(dt);
  view.position += lastShake_;
  output_ = view;
  hasOutput_ = true;
  transform().SetPositionAndRotation(output_.position, output_.rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = output_.fieldOfView;
}

}  // namespace velmora::engine
