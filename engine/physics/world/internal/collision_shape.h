#pragma once
// Turns a collider's shape description into a Bullet shape.
//
// Every built shape is centred on its own centroid: the Bullet shape's origin sits at `centroid` in
// the owning object's scaled local space. Convex hulls are simplified to at most kMaxHullVertices
// support points, which keeps contact generation cheap for cut pieces with thousands of vertices.

#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/world/physics_types.h"

class btCollisionShape;

namespace velmora::engine::detail {

// Upper bound of the vertices of a simplified hull: the support points in this many directions.
// Contact cost grows with it; sixteen keep cut pieces recognisable and piles affordable.
inline constexpr int kMaxHullVertices = 16;
// Collision margin of hulls and boxes, metres: thin enough to look touching, thick enough for GJK.
inline constexpr float kShapeMargin = 0.02f;

struct SimplifiedHull {
  std::vector<glm::vec3> vertices;      // at most `maxVertices`; empty for no points
  std::vector<std::vector<int>> faces;  // loops of indices into `vertices`; empty when not solid
  glm::vec3 centroid{0.0f};             // centre of volume (mean of the vertices for a flat hull)
  float volume = 0.0f;                  // cubic metres; 0 for a flat or degenerate hull
};

// Convex hull of a point cloud, reduced to its support points in `maxVertices` evenly spread
// directions (clouds of at most that many points keep their extreme points).
SimplifiedHull SimplifyConvexHull(std::span<const glm::vec3> points,
                                  int maxVertices = kMaxHullVertices);

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  glm::vec3 centroid{
      0.0f};            // shape origin in the object's local space, with the object's scale applied
  float volume = 0.0f;  // cubic metres, used to weight the centre of mass of a body
  float radius = 0.0f;  // bounding sphere about the shape origin, margin included (m)
  glm::vec3 boxCentre{0.0f};  // box about the shape in its own frame, margin included
  glm::vec3 boxHalf{0.0f};
};

// Builds the shape for an object with local scale `scale` (negative components mirror a hull;
// primitive sizes use their absolute values). A hull with no points becomes a tiny sphere so that
// the collider still exists.
BuiltShape BuildShape(const ShapeDef& def, glm::vec3 scale);

}  // namespace velmora::engine::detail
