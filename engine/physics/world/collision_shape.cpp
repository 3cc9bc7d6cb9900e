/*
 * Turns a shape definition and a scale into a Bullet collision shape, with the volume, centroid,
 * bounding radius and local box that go with it. BuildShape is the entry point. Point clouds pass
 * through SimplifyConvexHull, which thins them to a bounded set of extreme points, hulls those and
 * measures the result. Boxes and hulls also get explicit face polygons from Polyhedron. Each shape
 * is built around its own origin, and the offset from there to the definition's space travels
 * separately as the centroid.
 */
#include "engine/physics/world/internal/collision_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btConvexHullComputer.h>

namespace velmora::engine::detail {
namespace {

btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}

// A polyhedron for face contacts: `faces` are loops of indices into `vertices`; each face's plane
// has Newell's normal of its loop, turned away from `inside` (a point within the shape).
btConvexPolyhedron Polyhedron(std::span<const btVector3> vertices,
                              std::span<const std::vector<int>> faces, const btVector3& inside) {
  btConvexPolyhedron p;
  for (const btVector3& v : vertices) p.m_vertices.push_back(v);
  for (const std::vector<int>& loop : faces) {
    if (loop.size() < 3) continue;
    btVector3 normal(0, 0, 0), middle(0, 0, 0);
    for (size_t i = 0; i < loop.size(); ++i) {
      const btVector3& a = vertices[static_cast<size_t>(loop[i])];
      const btVector3& b = vertices[static_cast<size_t>(loop[(i + 1) % loop.size()])];
      // Newell's sum over the loop's edges; its length is twice the polygon's area, and it
      // tolerates loops that are not quite planar.
      normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                          (a.x() - b.x()) * (a.y() + b.y()));
      middle += a;
    }
    // A loop with almost no area has no usable normal, and normalizing it would divide by nearly
    // zero.
    if (normal.length2() < 1e-20f) continue;
    normal.normalize();
    middle /= static_cast<float>(loop.size());
    if (normal.dot(middle - inside) < -1e-6f) normal = -normal;  // (a flat hull keeps its loops)
    btFace face;
    for (int index : loop) face.m_indices.push_back(index);
    face.m_plane[0] = normal.x();
    face.m_plane[1] = normal.y();
    face.m_plane[2] = normal.z();
    // The plane is normal·x + d = 0: a face at y = 2 facing +y stores d = -2.
    face.m_plane[3] = -normal.dot(middle);
    p.m_faces.push_back(face);
  }
  return p;
}

// The faces of a box without its margin (Bullet's own features of a box include the margin).
btConvexPolyhedron BoxPolyhedron(const btVector3& half) {
  btVector3 corners[8];
  // Bits 0, 1 and 2 of the index choose the sign of x, y and z, so corner 5 is (+x, -y, +z). The
  // side loops below rely on this numbering.
  for (int i = 0; i < 8; ++i)
    corners[i] = btVector3(i & 1 ? half.x() : -half.x(), i & 2 ? half.y() : -half.y(),
                           i & 4 ? half.z() : -half.z());
  // The four corners of each side in order around it.
  static const std::vector<int> kSides[6] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  return Polyhedron(corners, kSides, btVector3(0, 0, 0));
}

}  // namespace

SimplifiedHull SimplifyConvexHull(std::span<const glm::vec3> points, int maxVertices) {
  SimplifiedHull out;
  if (points.empty()) return out;
  // A request for fewer than 8 vertices is raised to 8.
  maxVertices = std::max(maxVertices, 8);

  // Support points in evenly spread directions (a Fibonacci sphere): the extreme points of the
  // cloud that matter most for contacts, at most one per direction.
  std::vector<glm::vec3> support;
  if (points.size() <= static_cast<size_t>(maxVertices)) {
    support.assign(points.begin(), points.end());
  } else {
    support.reserve(static_cast<size_t>(maxVertices));
    const float golden = 2.39996323f;
    for (int i = 0; i < maxVertices; ++i) {
      // Heights sit at the middle of equal bands, so the poles are never sampled: with 8
      // directions y runs from 0.875 down to -0.875.
      const float y = 1.0f - 2.0f * (i + 0.5f) / static_cast<float>(maxVertices);
      const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
      const glm::vec3 dir(r * std::cos(golden * i), y, r * std::sin(golden * i));
      size_t best = 0;
      float bestDot = -std::numeric_limits<float>::infinity();
      for (size_t k = 0; k < points.size(); ++k) {
        const float d = glm::dot(points[k], dir);
        if (d > bestDot) {
          bestDot = d;
          best = k;
        }
      }
      // One point can be extreme in several directions; keeping it once means the result may hold
      // fewer than maxVertices points.
      if (std::find(support.begin(), support.end(), points[best]) == support.end())
        support.push_back(points[best]);
    }
  }

  // The hull of the support points drops those that are not extreme and gives the faces.
  btConvexHullComputer hull;
  // The points are read as packed floats with a stride of one vec3; the two zeros ask for no
  // shrinking of the hull.
  hull.compute(&support[0].x, sizeof(glm::vec3), static_cast<int>(support.size()), 0.0f, 0.0f);
  // Without a computed hull the support points are kept as they are and faces stays empty, which
  // leaves the volume at zero.
  if (hull.vertices.size() == 0) {
    out.vertices = support;
  } else {
    out.vertices.reserve(static_cast<size_t>(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i) out.vertices.push_back(ToGlm(hull.vertices[i]));
    out.faces.resize(static_cast<size_t>(hull.faces.size()));
    for (int f = 0; f < hull.faces.size(); ++f) {
      // Each face entry is the index of one of its edges; following the next-edge links until that
      // edge returns yields the whole loop.
      const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
      const btConvexHullComputer::Edge* e = first;
      do {
        out.faces[static_cast<size_t>(f)].push_back(e->getSourceVertex());
        e = e->getNextEdgeOfFace();
      } while (e != first);
    }
  }
  glm::dvec3 mean(0.0);
  for (const glm::vec3& v : out.vertices) mean += glm::dvec3(v);
  mean /= static_cast<double>(out.vertices.size());

  // Volume and centre of volume: a fan of tetrahedra from the mean over every face.
  double volume = 0.0;
  glm::dvec3 weighted(0.0);
  for (const std::vector<int>& loop : out.faces) {
    auto corner = [&](std::size_t i) {
      return glm::dvec3(out.vertices[static_cast<std::size_t>(loop[i])]) - mean;
    };
    const glm::dvec3 a = corner(0);
    for (std::size_t i = 2; i < loop.size(); ++i) {
      const glm::dvec3 b = corner(i - 1), c = corner(i);
      // The mean of the vertices lies within the hull, so no tetrahedron counts negatively and abs
      // makes the loop's winding irrelevant.
      const double v = std::abs(glm::dot(a, glm::cross(b, c))) / 6.0;
      volume += v;
      // The fourth corner is the mean, the origin here, so the tetrahedron's centre is (a + b + c)
      // / 4.
      weighted += v * (a + b + c) / 4.0;
    }
  }
  out.volume = static_cast<float>(volume);
  // A flat or faceless result has no volume to divide by and falls back to the vertex mean.
  out.centroid = volume > 1e-12 ? glm::vec3(mean + weighted / volume) : glm::vec3(mean);
  return out;
}

BuiltShape BuildShape(const ShapeDef& def, glm::vec3 scale) {
  // Sizes use the absolute scale, while the centre and hull points use the signed one, so a
  // negative scale mirrors them.
  const glm::vec3 s = glm::abs(scale);
  BuiltShape out;
  out.centroid = def.center * scale;
  switch (def.type) {
    case ShapeType::Box: {
      const glm::vec3 half = glm::max(glm::abs(def.size) * s * 0.5f, glm::vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin is capped by the thinnest half extent, or the core inside it would turn inside
      // out. It must be set before the half extents without margin are read on the next line.
      box->setMargin(std::min({kShapeMargin, half.x, half.y, half.z}));
      btConvexPolyhedron faces = BoxPolyhedron(box->getHalfExtentsWithoutMargin());
      box->setPolyhedralFeatures(faces);
      out.volume = 8.0f * half.x * half.y * half.z;
      out.radius = glm::length(half);
      out.shape = std::move(box);
      break;
    }
    case ShapeType::Sphere: {
      // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3)
      // gives 1.5.
      const float r = std::max(std::abs(def.radius) * std::max({s.x, s.y, s.z}), 1e-4f);
      out.shape = std::make_unique<btSphereShape>(r);
      out.volume = 4.18879f * r * r * r;
      out.radius = r;
      break;
    }
    case ShapeType::Capsule: {
      const int axis = std::clamp(def.direction, 0, 2);
      const float along = s[axis];
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::max(std::abs(def.radius) * across, 1e-4f);
      // The total height includes both caps; a height below the diameter gives a sphere.
      const float cylinder = std::max(std::abs(def.height) * along - 2.0f * r, 0.0f);
      // Bullet takes the distance between the cap centres, not the full height: height 2 with
      // radius 0.5 passes 1.
      if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1)
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      out.volume = 3.14159265f * r * r * (cylinder + 4.0f * r / 3.0f);
      out.radius = r + 0.5f * cylinder;
      break;
    }
    case ShapeType::ConvexHull: {
      std::vector<glm::vec3> scaled;
      scaled.reserve(def.points.size());
      // Scaling comes before simplifying, so the extreme points are picked from the final
      // proportions.
      for (const glm::vec3& p : def.points) scaled.push_back(p * scale);
      const SimplifiedHull hull = SimplifyConvexHull(scaled, kMaxHullVertices);
      // No points still yields a valid shape, a tiny sphere with zero volume, and the centroid set
      // at the top stays.
      if (hull.vertices.empty()) {
        out.shape = std::make_unique<btSphereShape>(0.01f);
        out.radius = 0.01f;
        out.volume = 0.0f;
        break;
      }
      auto shape = std::make_unique<btConvexHullShape>();
      std::vector<btVector3> centred;
      centred.reserve(hull.vertices.size());
      for (const glm::vec3& v : hull.vertices) {
        // Vertices are stored relative to the centroid, which puts the shape's origin at its
        // centre of volume.
        centred.push_back(ToBt(v - hull.centroid));
        // False postpones the bounds update, which recalcLocalAabb does once after the loop.
        shape->addPoint(centred.back(), false);
        out.radius = std::max(out.radius, glm::length(v - hull.centroid));
      }
      // A hull's margin lies outside its vertices, so the radius grows by it; a box keeps its
      // margin within its half extents.
      out.radius += kShapeMargin;
      shape->recalcLocalAabb();
      shape->setMargin(kShapeMargin);
      // Faces for face contacts; a hull without them (too few points) keeps point contacts.
      if (!hull.faces.empty()) {
        btConvexPolyhedron faces = Polyhedron(centred, hull.faces, btVector3(0, 0, 0));
        shape->setPolyhedralFeatures(faces);
      }
      out.centroid = hull.centroid;
      out.volume = hull.volume;
      out.shape = std::move(shape);
      break;
    }
  }
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  // With an identity transform the box is in the shape's own frame, margin included and the
  // centroid offset left out.
  out.shape->getAabb(identity, lo, hi);
  out.boxCentre = ToGlm((lo + hi) * 0.5f);
  out.boxHalf = ToGlm((hi - lo) * 0.5f);
  return out;
}

}  // namespace velmora::engine::detail
