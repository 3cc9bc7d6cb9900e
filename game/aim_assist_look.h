#pragma once
// AimAssistLook: gives the aim cone the look of what it means now. With aim assist on, a throw
// bends towards a target inside the cone: the cone looks like a lock-on zone. With it off the cone
// only shows which way the player faces: a faint wedge that promises nothing.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Material;
class MeshRenderer;
}  // namespace velmora::engine

namespace velmora::game {

class SliceThrower;

class AimAssistLook : public engine::Behaviour {
 public:
  engine::Handle<SliceThrower> thrower;
  engine::Handle<engine::MeshRenderer> cone;
  engine::Material* assistOn = nullptr;
  engine::Material* assistOff = nullptr;

  static void Reflect(platform::TypeBuilder<AimAssistLook>& t);

 protected:
  void Start() override;
  void LateUpdate() override;
};

}  // namespace velmora::game
