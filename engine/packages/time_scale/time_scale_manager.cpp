/*
 * Moves the global time scale towards a target, a step in each Update. The setters and the
 * reflected field only choose the target, except SetTimeScaleImmediate, which also writes Time at
 * once. The current scale is read back from Time and not stored here, so a value set elsewhere
 * becomes the start of the next step.
 */
#include "engine/packages/time_scale/time_scale_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/instantiate.h"
#include "engine/register_types.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {
constexpr float kSnap = 0.001f;
}

void TimeScaleManager::Reflect(platform::TypeBuilder<TimeScaleManager>& type) {
  type.Base<Behaviour>()
      .Field("targetTimeScale", &TimeScaleManager::targetTimeScale)
      .Field("approachRate", &TimeScaleManager::approachRate)
      .Method("SetTargetTimeScale", &TimeScaleManager::SetTargetTimeScale)
      .Method("SetTimeScaleImmediate", &TimeScaleManager::SetTimeScaleImmediate);
}

void RegisterTimeScaleTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.time_scale");
  if (!assembly) return;
  assembly->Type<TimeScaleManager>("TimeScaleManager");
}

void TimeScaleManager::SetTargetTimeScale(float scale) {
  targetTimeScale = std::max(scale, 0.0f);
}

void TimeScaleManager::SetTimeScaleImmediate(float scale) {
  SetTargetTimeScale(scale);
  Time::SetTimeScale(targetTimeScale);
}

bool TimeScaleManager::IsApproaching() const {
  return Time::timeScale() != std::max(targetTimeScale, 0.0f);
}

TimeScaleManager* TimeScaleManager::Find() {
  return FindObjectOfType<TimeScaleManager>();
}

void TimeScaleManager::Awake() {
  targetTimeScale = std::max(targetTimeScale, 0.0f);
}

void TimeScaleManager::Update() {
  // Clamped again because the public field can be written without going through the setter.
  const float target = std::max(targetTimeScale, 0.0f);
  const float current = Time::timeScale();
  if (current == target) return;
  float next = target;
  if (approachRate > 0.0f) {
    // At rate 8, a 0.1 s frame covers about 55% of the gap: from 1 towards 0.2 the scale becomes
    // about 0.56.
    const float k = 1.0f - std::exp(-approachRate * Time::unscaledDeltaTime());
    next = current + (target - current) * k;
    if (std::abs(next - target) < kSnap) next = target;
  }
  Time::SetTimeScale(next);
}

void TimeScaleManager::OnDestroy() {
  Time::SetTimeScale(1.0f);
}

}  // namespace velmora::engine
