#pragma once
// Sliceable: a target the blade (or a blast) can cut. It counts hits: before the last one the
// target is knocked back, on the last one it is cut, raises Sliced once and is replaced by
// physical pieces that stay in the level. Two ways of making the pieces, chosen per target:
// runtime cutting of `sliceTarget`'s mesh by the blade's plane, or a pre-cut SlicedObject
// template put in the target's place.
//
// Main thread; Slice is called from the cutter's contact callbacks.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "game/slice_impact_data.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Material;
class Rigidbody;
class TrailRenderer;
class FeedbackPlayer;
}  // namespace velmora::engine

namespace velmora::game {

class SlicedObject;

class Sliceable : public engine::Behaviour {
 public:
  // ---- Content ----
  int hits = 0;  ///< hits needed to cut; 0 and 1 both cut on the first hit
  /// The object whose mesh is cut and whose pose the replacement takes; empty: this object.
  engine::Handle<engine::GameObject> sliceTarget;
  engine::Handle<engine::FeedbackPlayer> slicedFeedbacks;  ///< played when cut
  engine::Material* slicedMaterial = nullptr;  ///< on the cut faces of runtime-cut pieces
  /// Template whose root carries a trail; a copy follows each runtime-cut piece (may be empty).
  engine::Handle<engine::GameObject> sliceTrail;
  bool useRuntimeSlicing = false;               ///< true: cut the mesh; false: pre-cut
  engine::Handle<SlicedObject> slicedPrefab;    ///< the pre-cut replacement template
  engine::Handle<engine::Rigidbody> rigidbody;  ///< pushed on a knock-back
  /// Seconds a target knocked off the arena's floor (over a wall) waits before it is put back
  /// where it stood at the start: off the floor the level could never be won.
  float strayReturnDelay = 1.5f;

  /// Raised once, when the target is cut, before the pieces are made (the target still exists).
  platform::Event<Sliceable*> Sliced;

  /// One hit with the cut plane through `position` perpendicular to `normal` (world space).
  void Slice(engine::Vector3 position, engine::Vector3 normal, const SliceImpactData& impactData);

  bool isSliced() const { return sliced_; }
  int hitsRemaining() const { return hitsRemaining_; }

  static void Reflect(platform::TypeBuilder<Sliceable>& t);

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void Knockback(engine::Vector3 position, const SliceImpactData& impactData);
  void RuntimeCut(engine::Vector3 position, engine::Vector3 normal,
                  const SliceImpactData& impactData);
  void PreCutReplacement(engine::Vector3 position, engine::Vector3 normal,
                         const SliceImpactData& impactData);

  bool sliced_ = false;
  int hitsRemaining_ = 0;
  bool sceneHasFloor_ = false;
  float strayTime_ = 0;
  engine::Vector3 homePosition_{0.0f};
  engine::Quaternion homeRotation_{1, 0, 0, 0};
};

/// The push every cut piece (and a knocked-back target) gets: an explosion force of
/// `sliceForce` at `position` with the data's radius and upward modifier, then a relative torque
/// of three fresh uniform draws in -1..1 (x, y, z in that order) times `maxTorque`.
void ApplySliceImpact(engine::Rigidbody& body, engine::Vector3 position, float force, float radius,
                      float upwardModifier, float maxTorque);

}  // namespace velmora::game
