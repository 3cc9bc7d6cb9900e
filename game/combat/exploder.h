#pragma once
// Exploder: an explosive prop. When its own cuttable body (`sliceable`) is cut, it explodes once:
// every Sliceable with a collider within explodeRadius on `targetLayer` gets one hit, cut in the
// plane through the exploder's position perpendicular to its up direction, thrown with
// `impactData`. Another exploder's body cut this way sets that one off inside the same call, so a
// chain of barrels goes off within one frame. A cuttable body carrying an Exploder is not a level
// target (the level controller leaves it out).
//
// Main thread; the blast runs inside the Sliced event of the body, i.e. inside the cutter's
// contact callback.

#include "engine/behaviour.h"
#include "engine/layers.h"
#include "engine/object.h"
#include "game/slice_impact_data.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
}

namespace velmora::game {

class Sliceable;

class Exploder : public engine::Behaviour {
 public:
  // ---- Content ----
  float explodeRadius = 0;                                 ///< metres
  engine::Handle<engine::FeedbackPlayer> explodeFeedback;  ///< played at the blast
  SliceImpactData impactData;                              ///< passed to every cut of the blast
  engine::Handle<Sliceable> sliceable;                     ///< the prop's own body
  engine::LayerMask targetLayer;                           ///< layers searched for things to cut

  bool exploded() const { return exploded_; }

  static void Reflect(platform::TypeBuilder<Exploder>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  /// The body's Sliced handler (its argument, the cut body, is not needed).
  void Explode(Sliceable* sliced);

  bool exploded_ = false;
  bool subscribed_ = false;
};

}  // namespace velmora::game
