#pragma once
// Throwable: marks an object (with a Rigidbody) as one the Thrower may grab. No fields, no
// behaviour of its own.

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class Throwable : public engine::Behaviour {
 public:
  static void Reflect(platform::TypeBuilder<Throwable>& t);
};

}  // namespace velmora::game
