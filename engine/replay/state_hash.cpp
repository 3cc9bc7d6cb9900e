/*
 * Folds the state of the runtime's objects into one FNV hash, object by object in the order the
 * runtime lists them, so that order counts as well as the values.
 */
#include "engine/replay/state_hash.h"

#include "engine/behaviour.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/replay/fnv_hash.h"
#include "engine/runtime.h"
#include "engine/transform.h"

namespace velmora::engine {
namespace {

void Vector(FnvHash& hash, Vector3 v) {
  hash.Float(v.x);
  hash.Float(v.y);
  hash.Float(v.z);
}

}  // namespace

std::uint64_t HashState(const Runtime& runtime) {
  FnvHash hash;
  for (GameObject* object : runtime.allObjects()) {
    hash.Text(object->name());
    hash.Integer(object->activeSelf());
    const Transform& t = object->transform();
    Vector(hash, t.localPosition());
    // Hashed component by component, so q and -q count as different although they describe the
    // same rotation.
    const Quaternion q = t.localRotation();
    hash.Float(q.w);
    hash.Float(q.x);
    hash.Float(q.y);
    hash.Float(q.z);
    Vector(hash, t.localScale());
    // Just the flags go in, without the behaviour's type, so their order matters.
    for (Behaviour* b : object->GetComponents<Behaviour>()) hash.Integer(b->enabled());
    if (const Rigidbody* body = object->GetComponent<Rigidbody>()) {
      Vector(hash, body->velocity());
      Vector(hash, body->angularVelocity());
    }
  }
  return hash.value();
}

}  // namespace velmora::engine
