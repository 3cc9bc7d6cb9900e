/*
 * Turns the object's transform a little on each Update, by an angle scaled to the frame's length.
 */
#include "engine/packages/auto_rotator/auto_rotator.h"

#include "engine/register_types.h"
#include "engine/time.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void AutoRotator::Reflect(platform::TypeBuilder<AutoRotator>& type) {
  type.Base<Behaviour>()
      .Field("rotationSpeed", &AutoRotator::rotationSpeed)
      .Field("space", &AutoRotator::space)
      .Field("useUnscaledTime", &AutoRotator::useUnscaledTime);
}

void RegisterAutoRotatorTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.auto_rotator");
  if (!assembly) return;
  assembly->Type<AutoRotator>("AutoRotator");
}

void AutoRotator::Update() {
  const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Scaling by dt makes the speed independent of frame rate: 360 degrees per second over 0.02 s
  // turns 7.2 degrees. A negative component turns the other way.
  transform().Rotate(rotationSpeed * dt, space);
}

}  // namespace velmora::engine
