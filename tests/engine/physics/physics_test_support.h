#pragma once
// Shared pieces of the physics component tests: a contact-recording behaviour and object builders.

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/testing/test_world.h"

namespace velmora::engine::physics_test {

// Records the physics callbacks its object receives; optional hooks run inside them.
class ContactProbe : public Behaviour {
 public:
  struct Hit {
    std::string other;          // the other collider's object name
    Collision collision;        // a copy of what the callback received
    Vector3 ownVelocity{0.0f};  // this object's body velocity read inside the callback
  };
  std::vector<std::string> triggers;  // other collider's object names, in call order
  std::vector<Hit> collisions;
  std::vector<std::string> triggerExits;  // likewise for the exits
  std::vector<Hit> collisionExits;
  std::function<void(Collider&)> onTrigger;
  std::function<void(const Collision&)> onCollision;

 protected:
  void OnTriggerEnter(Collider& other) override {
    triggers.push_back(other.gameObject().name());
    if (onTrigger) onTrigger(other);
  }
  void OnTriggerExit(Collider& other) override {
    triggerExits.push_back(other.gameObject().name());
  }
  void OnCollisionEnter(const Collision& collision) override {
    collisions.push_back(Record(collision));
    if (onCollision) onCollision(collision);
  }
  void OnCollisionExit(const Collision& collision) override {
    collisionExits.push_back(Record(collision));
  }

 private:
  Hit Record(const Collision& collision) {
    Hit hit{collision.gameObject() ? collision.gameObject()->name() : std::string("<gone>"),
            collision};
    if (Rigidbody* own = GetComponent<Rigidbody>()) hit.ownVelocity = own->velocity();
    return hit;
  }
};

inline testing::TestWorldOptions PhysicsOptions() {
  testing::TestWorldOptions options;
  options.registerTypes = {&RegisterPhysicsTypes};
  return options;
}

// A static floor whose top face is y = 0.
inline GameObject& MakeFloor(testing::TestWorld& world, std::string name = "Floor") {
  GameObject& floor = world.Create(std::move(name));
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
  return floor;
}

// A dynamic ball of radius 0.5 at `position`.
inline GameObject& MakeBall(testing::TestWorld& world, std::string name, Vector3 position) {
  GameObject& ball = world.Create(std::move(name));
  ball.transform().SetPosition(position);
  ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>();
  return ball;
}

}  // namespace velmora::engine::physics_test
