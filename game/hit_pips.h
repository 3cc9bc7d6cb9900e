#pragma once
// HitPips: shows how many hits a several-hit target still needs, as pips on the target (one active
// pip per hit to go). The pips are the target's children, so they go with it when it is cut.

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
}

namespace velmora::game {

class Sliceable;

class HitPips : public engine::Behaviour {
 public:
  engine::Handle<Sliceable> sliceable;
  std::vector<engine::Handle<engine::GameObject>> pips;  ///< in the order they go out

  static void Reflect(platform::TypeBuilder<HitPips>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  int shown_ = -1;
};

}  // namespace velmora::game
