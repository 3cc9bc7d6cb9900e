#include "engine/physics/world/internal/cached_convex_algorithm.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btPolyhedralConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/world/internal/face_contacts.h"

namespace velmora::engine::detail {
namespace {

// Relative progress below which GJK counts as converged.
constexpr float kRelativeError2 = 1e-6f;
// Cores closer than this (squared, m^2) count as overlapping: the penetration solver takes over.
constexpr float kCoreContact2 = 1e-6f;
// Penetration solver also for degenerate simplices with the cores this close (m), as Bullet does.
constexpr float kDegenerateDistance = 0.001f;
constexpr int kMaxIterations = 64;

const btConvexShape* ConvexOf(const btCollisionObjectWrapper* w) {
  return static_cast<const btConvexShape*>(w->getCollisionShape());
}

// Support point of a shape without its margin, in its own frame. Boxes and hulls (all this
// algorithm sees) are done here: a plain loop over a hull's few points beats Bullet's generic
// dispatch, which is most of the cost of a test.
btVector3 LocalSupport(const btConvexShape* shape, const btVector3& d) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3& h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithoutMargin();
      return btVector3(d.x() >= 0 ? h.x() : -h.x(), d.y() >= 0 ? h.y() : -h.y(),
                       d.z() >= 0 ? h.z() : -h.z());
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      const auto* hull = static_cast<const btConvexHullShape*>(shape);
      const btVector3* points = hull->getUnscaledPoints();
      const int count = hull->getNumPoints();
      const btVector3& scale = hull->getLocalScalingNV();
      const btVector3 dir = d * scale;
      int best = 0;
      float bestDot = points[0].dot(dir);
      for (int i = 1; i < count; ++i) {
        const float dot = points[i].dot(dir);
        if (dot > bestDot) {
          bestDot = dot;
          best = i;
        }
      }
      return count > 0 ? points[best] * scale : btVector3(0, 0, 0);
    }
    default:
      return shape->localGetSupportVertexWithoutMarginNonVirtual(d);
  }
}

// The faces of a box or hull (both polyhedral), if it has them.
const btConvexPolyhedron* FacesOf(const btConvexShape* shape) {
  return shape->isPolyhedral()
             ? static_cast<const btPolyhedralConvexShape*>(shape)->getConvexPolyhedron()
             : nullptr;
}

// World-space support point of a shape without its margin.
btVector3 Support(const btConvexShape* shape, const btTransform& t, const btVector3& direction) {
  return t(LocalSupport(shape, direction * t.getBasis()));
}

}  // namespace

CachedConvexAlgorithm::CachedConvexAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                             const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1,
                                             btConvexPenetrationDepthSolver* solver,
                                             NarrowphaseCounters* counters)
    : btActivatingCollisionAlgorithm(ci, body0, body1), solver_(solver), counters_(counters) {
  const float reach0 = body0->getCollisionShape()->getAngularMotionDisc();
  const float reach1 = body1->getCollisionShape()->getAngularMotionDisc();
  body0Moves_ = reach0 < reach1;
  movingReach_ = std::min(reach0, reach1);
  relativeAtTest_.setIdentity();
  // A first guess from body1 towards body0 starts GJK closer to the answer than a fixed axis.
  const btVector3 between =
      body0->getWorldTransform().getOrigin() - body1->getWorldTransform().getOrigin();
  if (between.length2() > 1e-12f)
    axisIn0_ = between.normalized() * body0->getWorldTransform().getBasis();
}

CachedConvexAlgorithm::~CachedConvexAlgorithm() {
  if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CachedConvexAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (manifold_) manifolds.push_back(manifold_);
}

bool CachedConvexAlgorithm::Handles(int shapeType0, int shapeType1) {
  auto polyhedral = [](int t) {
    return t == CONVEX_HULL_SHAPE_PROXYTYPE || t == BOX_SHAPE_PROXYTYPE;
  };
  // Boxes against boxes keep Bullet's own box-box test.
  return polyhedral(shapeType0) && polyhedral(shapeType1) &&
         (shapeType0 != BOX_SHAPE_PROXYTYPE || shapeType1 != BOX_SHAPE_PROXYTYPE);
}

btTransform CachedConvexAlgorithm::Relative(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1) const {
  const btTransform& t0 = body0->getWorldTransform();
  const btTransform& t1 = body1->getWorldTransform();
  return body0Moves_ ? t1.inverseTimes(t0) : t0.inverseTimes(t1);
}

void CachedConvexAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1,
                                             const btDispatcherInfo&, btManifoldResult* result) {
  if (!manifold_)
    manifold_ =
        m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
  result->setPersistentManifold(manifold_);
  const btTransform relative = Relative(body0, body1);
  if (tested_) {
    // Farthest travel of a point of the moving shape: the shift of its origin plus the turn
    // (bounded by the Frobenius norm of the change of basis) times its reach.
    const btMatrix3x3& a = relative.getBasis();
    const btMatrix3x3& b = relativeAtTest_.getBasis();
    float turn2 = 0.0f;
    for (int r = 0; r < 3; ++r) turn2 += (a[r] - b[r]).length2();
    const float travel = (relative.getOrigin() - relativeAtTest_.getOrigin()).length() +
                         std::sqrt(turn2) * movingReach_;
    const float tolerance =
        touchingAtTest_ ? kTouchingTolerance : 0.5f * manifold_->getContactBreakingThreshold();
    // A touching pair whose points were all dropped by a refresh is tested again.
    const bool touching = manifold_->getNumContacts() > 0;
    if (travel < tolerance && touching == touchingAtTest_) {
      result->refreshContactPoints();
      if (counters_) ++counters_->carried;
      return;
    }
  }
  Test(body0, body1, result);
  result->refreshContactPoints();
  tested_ = true;
  touchingAtTest_ = manifold_->getNumContacts() > 0;
  relativeAtTest_ = relative;
}

void CachedConvexAlgorithm::Test(const btCollisionObjectWrapper* body0,
                                 const btCollisionObjectWrapper* body1, btManifoldResult* result) {
  const btConvexShape* a = ConvexOf(body0);
  const btConvexShape* b = ConvexOf(body1);
  const btTransform& ta = body0->getWorldTransform();
  const btTransform& tb = body1->getWorldTransform();
  const float marginA = a->getMarginNonVirtual();
  const float marginB = b->getMarginNonVirtual();
  const float margin = marginA + marginB;
  const float reach =
      margin + manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
  const float reach2 = reach * reach;

  // GJK on the cores (the shapes without margins), from the last separating axis. `v` is the
  // point of the cores' Minkowski difference (a - b) closest to the origin found so far.
  btVoronoiSimplexSolver simplex;
  simplex.reset();
  btVector3 v = ta.getBasis() * axisIn0_;
  float squared = BT_LARGE_FLOAT;
  bool overlapping = false;  // the cores touch or intersect
  bool degenerate = false;
  for (int i = 0; i < kMaxIterations; ++i) {
    const btVector3 p = Support(a, ta, -v);
    const btVector3 q = Support(b, tb, v);
    const btVector3 w = p - q;
    const float delta = v.dot(w);
    // v.w / |v| bounds the distance of the cores from below: farther apart than the reach.
    if (delta > 0.0f && delta * delta > v.length2() * reach2) {
      axisIn0_ = v.normalized() * ta.getBasis();
      return;
    }
    if (simplex.inSimplex(w)) {
      degenerate = true;
      break;
    }
    if (squared - delta <= squared * kRelativeError2) {
      degenerate = squared - delta <= 0.0f;
      break;
    }
    simplex.addVertex(w, p, q);
    if (!simplex.closest(v)) {
      degenerate = true;
      break;
    }
    if (v.length2() < kCoreContact2) {
      overlapping = true;
      break;
    }
    const float previous = squared;
    squared = v.length2();
    if (previous - squared <= SIMD_EPSILON * previous) {
      simplex.backup_closest(v);
      squared = v.length2();
      break;
    }
    if (simplex.fullSimplex()) {
      overlapping = true;
      break;
    }
  }

  bool valid = false;
  float distance = 0.0f;
  btVector3 normal(0, 0, 0), pointOnB(0, 0, 0);
  squared = v.length2();
  if (!overlapping && simplex.numVertices() > 0 && squared > SIMD_EPSILON * SIMD_EPSILON) {
    btVector3 pa, pb;
    simplex.compute_points(pa, pb);
    const float length = std::sqrt(squared);
    normal = v / length;
    pointOnB = pb + normal * marginB;
    distance = length - margin;
    valid = true;
  }
  if (!valid || (degenerate && distance + margin < kDegenerateDistance)) {
    btVector3 axis(0, 0, 0), pa, pb;
    if (solver_ && solver_->calcPenDepth(simplex, a, b, ta, tb, axis, pa, pb, nullptr)) {
      btVector3 n = pb - pa;
      const float length2 = n.length2();
      if (length2 > SIMD_EPSILON * SIMD_EPSILON) {
        const float depth = -std::sqrt(length2);
        if (!valid || depth < distance) {
          n /= std::sqrt(length2);
          // The penetration solver may report the normal reversed: keep the direction along
          // which the shapes overlap less.
          auto separation = [&](const btVector3& dir) {
            return dir.dot(Support(a, ta, -dir) - Support(b, tb, dir));
          };
          if (separation(-n) > separation(n)) n = -n;
          normal = n;
          pointOnB = pb;
          distance = depth;
          valid = true;
        }
      }
    }
  }
  if (!valid) return;
  axisIn0_ = normal * ta.getBasis();
  // Face-on contacts get their whole patch at once; others their closest points.
  const btConvexPolyhedron* facesA = FacesOf(a);
  const btConvexPolyhedron* facesB = FacesOf(b);
  if (facesA && facesB) {
    const FaceContacts patch = ClipFaces(*facesA, ta, *facesB, tb, normal, marginA, marginB,
                                         manifold_->getContactBreakingThreshold());
    for (int i = 0; i < patch.count; ++i)
      result->addContactPoint(patch.normal, patch.points[i].pointOnB, patch.points[i].distance);
    if (patch.count > 0) return;
  }
  result->addContactPoint(normal, pointOnB, distance);
}

btCollisionAlgorithm* CachedConvexAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CachedConvexAlgorithm));
  return new (memory) CachedConvexAlgorithm(ci, body0, body1, solver, counters);
}

}  // namespace velmora::engine::detail
