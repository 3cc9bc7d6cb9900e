#pragma once
// Narrowphase of convex hulls against hulls and boxes that reuses what it learnt about a pair in
// the previous steps.
//
// A pile of cut pieces spends most of its steps on pairs that touch or nearly touch and barely
// move. Bullet's convex algorithm starts each test from scratch: an intersection pre-test, GJK from
// a fixed direction, then a check of the normal, about a dozen support evaluations per pair. This
// algorithm keeps two things per pair:
//
// - The separating axis of the last test, which starts the next GJK: a resting or slowly moving
//   pair converges in one or two iterations, and a pair that stays apart is usually proven apart by
//   the first support evaluation.
// - The relative pose of the two shapes at the last test. While the largest distance any point of
//   one shape has travelled relative to the other since then stays below a tolerance, the pair is
//   not tested at all: its persistent manifold is only refreshed (depths and positions of the kept
//   points follow the new poses exactly; points that slid or separated are dropped as usual).
//   Touching pairs are carried over while that travel stays below `kTouchingTolerance`; pairs that
//   were apart while it stays below half the manifold's contact breaking threshold, because a full
//   test adds every point closer than that threshold, so such a pair cannot have met yet.
//
// Deep overlaps (the shapes' cores intersect) go to Bullet's GJK-EPA penetration solver as before.
// Contacts are reported like Bullet's: the closest points, on shapes grown by their margins, one
// new point per test, accumulated in the persistent manifold.

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btTransform.h>

class btConvexPenetrationDepthSolver;
class btPersistentManifold;

namespace velmora::engine::detail {

// Travel (metres) below which a touching pair keeps its contacts without a new test: a tenth of the
// shapes' margin, so a contact that a skipped test would have found is at most that deep.
inline constexpr float kTouchingTolerance = 0.002f;

// Counts of the current step, reset by the world before each step.
struct NarrowphaseCounters {
  int carried = 0;  // pairs whose contacts were carried over untested
};

class CachedConvexAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CachedConvexAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1,
                        btConvexPenetrationDepthSolver* solver, NarrowphaseCounters* counters);
  ~CachedConvexAlgorithm() override;
  CachedConvexAlgorithm(const CachedConvexAlgorithm&) = delete;
  CachedConvexAlgorithm& operator=(const CachedConvexAlgorithm&) = delete;

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                        btManifoldResult* result) override;
  // No continuous collision detection: the world does not ask for it.
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  // The shape pairs this algorithm is registered for: hulls against hulls and boxes.
  static bool Handles(int shapeType0, int shapeType1);

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btConvexPenetrationDepthSolver* solver = nullptr;
    NarrowphaseCounters* counters = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  // Pose of the moving shape in the frame of the reference shape.
  btTransform Relative(const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1) const;
  // The closest points of the two shapes (grown by their margins), added to the manifold when
  // closer than its breaking threshold.
  void Test(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
            btManifoldResult* result);

  btPersistentManifold* manifold_ = nullptr;
  btConvexPenetrationDepthSolver* solver_;
  NarrowphaseCounters* counters_;
  // The shape with the smaller reach moves in the frame of the other: its reach bounds how far a
  // turn carries its points.
  bool body0Moves_ = false;
  float movingReach_ = 0.0f;
  bool tested_ = false;
  bool touchingAtTest_ = false;
  btTransform relativeAtTest_;
  // Last separating axis (from body1 towards body0) in body0's frame.
  btVector3 axisIn0_{0.0f, 1.0f, 0.0f};
};

}  // namespace velmora::engine::detail
