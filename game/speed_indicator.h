#pragma once
// SpeedIndicator: a gauge of how fast a rigid body spins about the vertical axis.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class UiImage;
class Rigidbody;
}  // namespace velmora::engine

namespace velmora::game {

class SpeedIndicator : public engine::Behaviour {
 public:
  engine::Handle<engine::UiImage> image;  ///< drawn filled by its fill amount
  engine::Handle<engine::Rigidbody> rb;
  float expectedMaxVelocity = 1;  ///< rad/s shown as a full gauge; must not be 0

  static void Reflect(platform::TypeBuilder<SpeedIndicator>& t);

 protected:
  void Update() override;
};

}  // namespace velmora::game
