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
  /// rad/s shown as a full gauge. Zero or not a number: the gauge stays empty, with one error
  /// line.
  float expectedMaxVelocity = 1;

  static void Reflect(platform::TypeBuilder<SpeedIndicator>& t);

 protected:
  void Update() override;

 private:
  bool reportedBadMaximum_ = false;
};

}  // namespace velmora::game
