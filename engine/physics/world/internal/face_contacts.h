#pragma once
// Contact points of two convex polyhedra that touch face-on.
//
// GJK and the penetration solver find one pair of closest points per test. A piece lying flat on
// the floor or on another piece needs a whole contact patch to rest: fed one point per step, its
// manifold fills up corner by corner, drops points as the piece rocks on them and never settles, so
// a pile keeps creeping and never sleeps. Given the normal of a test, this clips the face of one
// shape that faces the other most squarely (the reference face) against the most opposed face of
// the other (the incident face) and returns every corner of the overlap within reach: the patch of
// a resting contact in one test.
//
// Both shapes are polyhedra without their margins (Bullet's polyhedral features, see
// collision_shape.cpp); the points returned are on the shapes grown by their margins, as the rest
// of the narrowphase reports them.

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

class btConvexPolyhedron;

namespace velmora::engine::detail {

// Smallest cosine between the test's normal and the reference face's normal for a face-on
// contact (about 25 degrees). Edge-on contacts keep the single closest point.
inline constexpr float kFaceOnCosine = 0.9f;
// Most points one clip can give back (the corners of the clipped incident face).
inline constexpr int kMaxFaceContacts = 32;

struct FaceContact {
  btVector3 pointOnB;  // on B's grown surface, world space
  float distance = 0;  // between the grown surfaces along the normal; negative: overlap
};

struct FaceContacts {
  btVector3 normal{0, 0, 0};  // world space, from B towards A (the reference face's normal)
  int count = 0;              // 0: not face-on, or nothing of the incident face within reach
  FaceContact points[kMaxFaceContacts];
};

// `normal`: unit separating direction of the test, from B towards A. Points farther apart than
// `maxDistance` (between the grown surfaces) are left out.
FaceContacts ClipFaces(const btConvexPolyhedron& a, const btTransform& ta,
                       const btConvexPolyhedron& b, const btTransform& tb, const btVector3& normal,
                       float marginA, float marginB, float maxDistance);

}  // namespace velmora::engine::detail
