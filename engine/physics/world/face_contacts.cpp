#include "engine/physics/world/internal/face_contacts.h"

#include <algorithm>
#include <array>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

namespace velmora::engine::detail {
namespace {

// Working room for a polygon being clipped: each side plane adds at most one corner.
constexpr int kMaxPolygon = 2 * kMaxFaceContacts;

struct Polygon {
  std::array<btVector3, kMaxPolygon> corners;
  int count = 0;
};

btVector3 FaceNormal(const btFace& face, const btTransform& t) {
  return t.getBasis() * btVector3(face.m_plane[0], face.m_plane[1], face.m_plane[2]);
}

// The face whose outward normal (world space) has the largest dot product with `direction`.
int MostAlignedFace(const btConvexPolyhedron& p, const btTransform& t, const btVector3& direction,
                    float& dot) {
  int best = -1;
  dot = -2.0f;
  // One rotation of the direction instead of one per face normal.
  const btVector3 local = direction * t.getBasis();
  for (int f = 0; f < p.m_faces.size(); ++f) {
    const btFace& face = p.m_faces[f];
    if (face.m_indices.size() < 3) continue;
    const float d = local.dot(btVector3(face.m_plane[0], face.m_plane[1], face.m_plane[2]));
    if (d > dot) {
      dot = d;
      best = f;
    }
  }
  return best;
}

// Keeps the part of `in` on the inner side of the plane through `origin` with outward `normal`.
void ClipAgainst(const Polygon& in, Polygon& out, const btVector3& normal,
                 const btVector3& origin) {
  out.count = 0;
  if (in.count == 0) return;
  btVector3 previous = in.corners[static_cast<size_t>(in.count - 1)];
  float previousSide = normal.dot(previous - origin);
  for (int i = 0; i < in.count && out.count < kMaxPolygon - 1; ++i) {
    const btVector3& current = in.corners[static_cast<size_t>(i)];
    const float side = normal.dot(current - origin);
    if ((previousSide <= 0.0f) != (side <= 0.0f)) {
      // The edge crosses the plane: keep the crossing.
      const float t = previousSide / (previousSide - side);
      out.corners[static_cast<size_t>(out.count++)] = previous + (current - previous) * t;
    }
    if (side <= 0.0f) out.corners[static_cast<size_t>(out.count++)] = current;
    previous = current;
    previousSide = side;
  }
}

}  // namespace

FaceContacts ClipFaces(const btConvexPolyhedron& a, const btTransform& ta,
                       const btConvexPolyhedron& b, const btTransform& tb, const btVector3& normal,
                       float marginA, float marginB, float maxDistance) {
  FaceContacts out;
  float dotA = 0.0f, dotB = 0.0f;
  const int faceA = MostAlignedFace(a, ta, -normal, dotA);
  const int faceB = MostAlignedFace(b, tb, normal, dotB);
  if (faceA < 0 || faceB < 0 || std::max(dotA, dotB) < kFaceOnCosine) return out;

  // The better aligned face is the reference; B's wins near-ties, so a resting pair does not
  // switch between the two from step to step.
  const bool referenceIsB = dotB >= dotA - 0.02f;
  const btConvexPolyhedron& ref = referenceIsB ? b : a;
  const btTransform& tr = referenceIsB ? tb : ta;
  const btConvexPolyhedron& inc = referenceIsB ? a : b;
  const btTransform& ti = referenceIsB ? ta : tb;
  const btFace& refFace = ref.m_faces[referenceIsB ? faceB : faceA];
  const btVector3 refNormal = FaceNormal(refFace, tr);

  // The incident face: the one of the other shape most opposed to the reference normal.
  float opposed = 0.0f;
  const int incIndex = MostAlignedFace(inc, ti, -refNormal, opposed);
  if (incIndex < 0) return out;
  const btFace& incFace = inc.m_faces[incIndex];

  // Clip in the reference shape's own frame: its face needs no transform, the incident face one.
  const btTransform incToRef = tr.inverseTimes(ti);
  Polygon buffers[2];
  Polygon* polygon = &buffers[0];
  Polygon* scratch = &buffers[1];
  for (int i = 0; i < incFace.m_indices.size() && polygon->count < kMaxPolygon; ++i)
    polygon->corners[static_cast<size_t>(polygon->count++)] =
        incToRef(inc.m_vertices[incFace.m_indices[i]]);

  // By the side planes of the reference face: edge x normal points out of a face wound
  // counter-clockwise about its normal, into one wound the other way.
  const btVector3 n(refFace.m_plane[0], refFace.m_plane[1], refFace.m_plane[2]);
  const int sides = refFace.m_indices.size();
  auto corner = [&](int i) -> const btVector3& {
    return ref.m_vertices[refFace.m_indices[i % sides]];
  };
  btVector3 area(0, 0, 0);  // twice the face's area along its normal, signed by the winding
  for (int i = 0; i < sides; ++i) area += corner(i).cross(corner(i + 1));
  const float winding = area.dot(n) >= 0.0f ? 1.0f : -1.0f;
  for (int i = 0; i < sides && polygon->count > 0; ++i) {
    const btVector3& from = corner(i);
    const btVector3 side = (corner(i + 1) - from).cross(n) * winding;
    if (side.length2() < 1e-12f) continue;
    ClipAgainst(*polygon, *scratch, side, from);
    std::swap(polygon, scratch);
  }

  // Corners of the overlap within reach of the reference plane.
  const float offset = refFace.m_plane[3];  // n . x + offset = 0 on the plane
  const float margins = marginA + marginB;
  out.normal = referenceIsB ? refNormal : -refNormal;
  for (int i = 0; i < polygon->count && out.count < kMaxFaceContacts; ++i) {
    const btVector3& p = polygon->corners[static_cast<size_t>(i)];
    const float above = n.dot(p) + offset;
    const float distance = above - margins;
    if (distance > maxDistance) continue;
    FaceContact& c = out.points[out.count++];
    c.distance = distance;
    // B's point: on its reference face under the corner, or the incident corner itself; then out
    // by B's margin along the normal.
    c.pointOnB = tr(referenceIsB ? p - n * above : p) + out.normal * marginB;
  }
  return out;
}

}  // namespace velmora::engine::detail
