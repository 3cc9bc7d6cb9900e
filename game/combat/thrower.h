#pragma once
// Thrower: the drag-to-throw toy. A finger put down anywhere grabs the first Throwable within
// grabDistance (the query's order) by connecting `joint`, on the spinning body `rb`, to the
// throwable's body; the on-screen joystick then spins `rb` about the vertical axis, and lifting
// the finger lets go: the joint is disconnected (which holds `rb` where it stands until the next
// grab) and the object flies on with the velocity it had. A line from the thrower to the grabbed
// object shows the grip; it collapses onto the thrower on release.
//
// Spin: each frame while grabbing, a continuous torque of -(m * rotSpeed * dt) about world up,
// m = |(stick x, 0, stick y) + the thrower's forward|: the hardest turn with the stick along the
// forward direction (m = 2 for a full deflection), the middle rate with the stick at rest (m = 1),
// none with a full deflection against it (m = 0).
// Main thread; subscribes to the touch package's finger-down and finger-up events from Start to
// destruction.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FixedJoint;
class FixedJoystick;
class LineRenderer;
class Rigidbody;
struct Finger;
}  // namespace velmora::engine

namespace velmora::game {

class Throwable;

class Thrower : public engine::Behaviour {
 public:
  // ---- Content ----
  engine::Handle<engine::FixedJoystick> joystick;  ///< steering input, components in -1..1
  engine::Handle<engine::LineRenderer> lr;         ///< two points: thrower, grabbed object
  engine::Handle<engine::Rigidbody> rb;            ///< the spinning body
  engine::Handle<engine::FixedJoint> joint;        ///< on `rb`; holds the grabbed body
  float grabDistance = 0;                          ///< metres
  float rotSpeed = 0;                              ///< torque factor
  engine::Vector3 targetDir{0.0f};                 ///< latest stick direction on the ground

  void HandleFingerDown(engine::Finger* finger);
  void HandleFingerUp(engine::Finger* finger);

  Throwable* grabbed() const;
  bool throwing() const { return throwing_; }

  static void Reflect(platform::TypeBuilder<Thrower>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetLinePoint(int index, engine::Vector3 position);

  engine::Handle<Throwable> throwable_;
  bool throwing_ = false;
};

}  // namespace velmora::game
