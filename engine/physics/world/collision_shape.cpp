#include "engine/physics/world/collision_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btConvexHullComputer.h>

namespace velmora::engine::physics_internal {
namespace {

btVector3 ToBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}

}  // namespace

SimplifiedHull SimplifyConvexHull(std::span<const glm::vec3> points, int maxVertices) {
  SimplifiedHull out;
  if (points.empty()) return out;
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
      if (std::find(support.begin(), support.end(), points[best]) == support.end())
        support.push_back(points[best]);
    }
  }

  // The hull of the support points drops those that are not extreme and gives the faces.
  btConvexHullComputer hull;
  hull.compute(&support[0].x, sizeof(glm::vec3), static_cast<int>(support.size()), 0.0f, 0.0f);
  if (hull.vertices.size() == 0) {
    out.vertices = support;
  } else {
    out.vertices.reserve(static_cast<size_t>(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i) out.vertices.push_back(ToGlm(hull.vertices[i]));
  }
  glm::dvec3 mean(0.0);
  for (const glm::vec3& v : out.vertices) mean += glm::dvec3(v);
  mean /= static_cast<double>(out.vertices.size());

  // Volume and centre of volume: a fan of tetrahedra from the mean over every face.
  double volume = 0.0;
  glm::dvec3 weighted(0.0);
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const glm::dvec3 a = glm::dvec3(ToGlm(hull.vertices[first->getSourceVertex()])) - mean;
    const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
    glm::dvec3 b = glm::dvec3(ToGlm(hull.vertices[e->getSourceVertex()])) - mean;
    for (e = e->getNextEdgeOfFace(); e != first; e = e->getNextEdgeOfFace()) {
      const glm::dvec3 c = glm::dvec3(ToGlm(hull.vertices[e->getSourceVertex()])) - mean;
      const double v = std::abs(glm::dot(a, glm::cross(b, c))) / 6.0;
      volume += v;
      weighted += v * (a + b + c) / 4.0;
      b = c;
    }
  }
  out.volume = static_cast<float>(volume);
  out.centroid = volume > 1e-12 ? glm::vec3(mean + weighted / volume) : glm::vec3(mean);
  return out;
}

BuiltShape BuildShape(const ShapeDef& def, glm::vec3 scale) {
  const glm::vec3 s = glm::abs(scale);
  BuiltShape out;
  out.centroid = def.center * scale;
  switch (def.type) {
    case ShapeType::Box: {
      const glm::vec3 half = glm::max(glm::abs(def.size) * s * 0.5f, glm::vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min({kShapeMargin, half.x, half.y, half.z}));
      out.volume = 8.0f * half.x * half.y * half.z;
      out.radius = glm::length(half);
      out.shape = std::move(box);
      break;
    }
    case ShapeType::Sphere: {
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
      for (const glm::vec3& p : def.points) scaled.push_back(p * scale);
      const SimplifiedHull hull = SimplifyConvexHull(scaled, kMaxHullVertices);
      if (hull.vertices.empty()) {
        out.shape = std::make_unique<btSphereShape>(0.01f);
        out.radius = 0.01f;
        out.volume = 0.0f;
        break;
      }
      auto shape = std::make_unique<btConvexHullShape>();
      for (const glm::vec3& v : hull.vertices) {
        shape->addPoint(ToBt(v - hull.centroid), false);
        out.radius = std::max(out.radius, glm::length(v - hull.centroid));
      }
      out.radius += kShapeMargin;
      shape->recalcLocalAabb();
      shape->optimizeConvexHull();
      shape->setMargin(kShapeMargin);
      out.centroid = hull.centroid;
      out.volume = hull.volume;
      out.shape = std::move(shape);
      break;
    }
  }
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  out.shape->getAabb(identity, lo, hi);
  out.boxCentre = ToGlm((lo + hi) * 0.5f);
  out.boxHalf = ToGlm((hi - lo) * 0.5f);
  return out;
}

}  // namespace velmora::engine::physics_internal
