#pragma once
// AutoRotator: spins its object at a constant angular speed while enabled (a blade's model, a
// pickup, a fan). Runs in Update on game time, or unscaled time with `useUnscaledTime`.
//
// Content fields: "rotationSpeed" (degrees per second about each axis, (0, 360, 0)), "space"
// ("Self": about the object's own axes, "World": about the world axes), "useUnscaledTime" (false).

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/transform.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class AutoRotator : public Behaviour {
 public:
  Vector3 rotationSpeed{0.0f, 360.0f, 0.0f};
  Space space = Space::Self;
  bool useUnscaledTime = false;

  static void Reflect(platform::TypeBuilder<AutoRotator>& type);

 protected:
  void Update() override;
};

/// Registers AutoRotator in assembly "velmora.engine.auto_rotator".
void RegisterAutoRotatorTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
