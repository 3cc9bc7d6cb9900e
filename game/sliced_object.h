#pragma once
// SlicedObject: the root of a pre-cut model whose children are the pieces, each with its own
// rigid body. Slice detaches every piece and throws it; the emptied root stays.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "game/slice_impact_data.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class SlicedObject : public engine::Behaviour {
 public:
  /// For every rigid body on this object and its active children, in hierarchy order: detach
  /// its object (keeping the world pose) and apply the impact. `normal` is not used.
  void Slice(engine::Vector3 position, engine::Vector3 normal, const SliceImpactData& impactData);

  static void Reflect(platform::TypeBuilder<SlicedObject>& t);
};

}  // namespace velmora::game
