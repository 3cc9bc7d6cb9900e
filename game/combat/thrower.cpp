/*
 * Turns finger events and joystick input into grabbing, spinning and letting go. Finger-down picks
 * a body, connects the joint and sets throwing_; while that flag is set, Update applies the torque
 * and keeps the line's far end on the object. Finger-up clears the grab and disconnects the joint.
 */
#include "game/combat/thrower.h"

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/combat/throwable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void Thrower::Start() {
  SetLinePoint(0, transform().position());
  engine::Touch::OnFingerDown.Add(this, &Thrower::HandleFingerDown);
  engine::Touch::OnFingerUp.Add(this, &Thrower::HandleFingerUp);
}

void Thrower::OnDestroy() {
  engine::Touch::OnFingerDown.RemoveAll(this);
  engine::Touch::OnFingerUp.RemoveAll(this);
}

void Thrower::SetLinePoint(int index, engine::Vector3 position) {
  engine::LineRenderer* line = lr.Get();
  if (!line) return;
  // Grows the line only when needed: index 1 on an empty line makes two points, while index 0
  // leaves a longer line as it is.
  if (line->positionCount() <= index) line->SetPositionCount(index + 1);
  line->SetPosition(index, position);
}

Throwable* Thrower::grabbed() const {
  return throwable_.Get();
}

void Thrower::HandleFingerDown(engine::Finger* finger) {
  (void)finger;
  // Further fingers put down during a grab are ignored, so the held object is not swapped.
  if (throwing_) return;
  if (!throwable_) {
    Throwable* found = nullptr;
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(transform().position(), grabDistance)) {
      if (Throwable* t = c->gameObject().GetComponent<Throwable>()) {
        found = t;
        break;
      }
    }
    if (!found) return;
    engine::Rigidbody* body = found->GetComponent<engine::Rigidbody>();
    // A throwable without a body cannot be held (connecting to nothing would lock to the world).
    if (!body) return;
    // State changes only once a throwable and its body are found; a miss leaves throwing_ false,
    // and the next finger-down searches again.
    throwable_ = found;
    if (engine::FixedJoint* j = joint.Get()) j->SetConnectedBody(body);
  }
  throwing_ = true;
}

void Thrower::HandleFingerUp(engine::Finger* finger) {
  (void)finger;
  // Needed here because Update stops writing point 1 once throwing_ is false, and the line would
  // stay stretched.
  SetLinePoint(1, transform().position());
  throwable_.Reset();
  throwing_ = false;
  if (engine::FixedJoint* j = joint.Get()) j->SetConnectedBody(nullptr);
}

void Thrower::Update() {
  SetLinePoint(0, transform().position());
  if (!throwing_) return;
  if (Throwable* grabbedObject = throwable_.Get()) {
    SetLinePoint(1, grabbedObject->transform().position());
  }
  const glm::vec2 stick = joystick ? joystick->Direction() : glm::vec2(0.0f);
  targetDir = engine::Vector3(stick.x, 0, stick.y);
  // With forward (0, 0, 1) and the stick at (1, 0) the sum is (1, 0, 1), so m is about 1.41; at
  // rotSpeed 10 and a 0.02 s frame the torque is about -0.28.
  const float m = glm::length(targetDir + transform().forward());
  if (engine::Rigidbody* body = rb.Get()) {
    body->AddTorque(engine::axis::up * -(m * rotSpeed * engine::Time::deltaTime()),
                    engine::ForceMode::Force);
  }
}

void Thrower::Reflect(platform::TypeBuilder<Thrower>& t) {
  t.Base<engine::Behaviour>()
      .Field("joystick", &Thrower::joystick)
      .Field("lr", &Thrower::lr)
      .Field("rb", &Thrower::rb)
      .Field("joint", &Thrower::joint)
      .Field("grabDistance", &Thrower::grabDistance)
      .Field("rotSpeed", &Thrower::rotSpeed)
      .Field("targetDir", &Thrower::targetDir);
}

}  // namespace velmora::game
