/*
 * Resolves the weak handles of a collision record anew on every call, so an accessor turns null as
 * soon as the other collider or body is destroyed.
 */
#include "engine/physics/collision.h"


#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "platform/errors/assert.h"

namespace velmora::engine {

Collider* Collision::collider() const {
  return other_.Get();
}
Rigidbody* Collision::rigidbody() const {
  return otherBody_.Get();
}

GameObject* Collision::gameObject() const {
  Collider* c = other_.Get();
  return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
  Collider* c = other_.Get();
  return c ? &c->transform() : nullptr;
}

// An exit record is built without points, so there every index fails the assert.
const ContactPoint& Collision::GetContact(int index) const {
  VELMORA_ASSERT(index >= 0 && index < contactCount(), "Collision::GetContact: index out of range");
  return contacts_[static_cast<std::size_t>(index)];
}

}  // namespace velmora::engine
