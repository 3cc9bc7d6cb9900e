/*
 * Answers two questions about a grid cell in closed form: how high the first static surface under
 * a point is, and whether a sphere there touches an obstacle. The constructor copies the colliders
 * into plain shapes and files each under the cells it can reach, in separate buckets for rays and
 * spheres; each query then walks just its own cell's bucket. A result too close to call, or a
 * shape with no closed form, sets `unsure`, which tells the caller to ask the physics world
 * instead. The shapes are a snapshot, so a collider moved afterwards is still tested at its old
 * place.
 */
#include "engine/packages/navigation/internal/static_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/transform.h"

namespace velmora::engine::detail {
namespace {

// Closer than this (metres) to a shape's surface, the closed form and the physics world's own
// tests may disagree in the last digits: such cells ask the world.
constexpr float kUnsure = 1e-3f;
// The physics world rounds the edges and corners of its boxes a little (its collision margin):
// nearer than this to an edge, the closed form of a sharp box is not the world's shape.
constexpr float kRoundedEdges = 0.03f;

// Ordered as minimum x, minimum z, maximum x, maximum z, like the other reach rectangles. Growing
// it leaves it infinite, and File() clamps it to the whole grid.
Vector4 Everywhere() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return {-inf, -inf, inf, inf};
}

}  // namespace

// `maxRadius` must be at least the largest radius later passed to SphereTouchesObstacle: shapes
// are filed only as far out as it reaches, so a bigger sphere would miss obstacles near its rim.
StaticGeometry::StaticGeometry(const NavGrid& grid, LayerMask walkable, LayerMask obstacles,
                               float maxRadius, bool (*isStatic)(const Collider*))
    : grid_(grid) {
  std::vector<std::pair<std::uint32_t, Vector4>> rayReach, sphereReach;
  for (Collider* c : FindObjectsOfType<Collider>()) {
    if (!c->isSimulated() || !isStatic(c)) continue;
    const std::uint32_t bit = 1u << c->gameObject().layer();
    const bool forRays = (walkable.value & bit) != 0;
    const bool forSpheres = (obstacles.value & bit) != 0;
    if (!forRays && !forSpheres) continue;

    const Transform& t = c->transform();
    const Vector3 scale = glm::abs(t.lossyScale());
    Shape shape;
    Vector3 extent{0.0f};  // world half extents of the shape's bounds
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
      shape.kind = Kind::Box;
      // The offset takes the signed scale, because a mirrored object moves its box to the other
      // side, while the half extents need the absolute one.
      shape.center = t.position() + t.rotation() * (box->center() * t.lossyScale());
      shape.toLocal = glm::inverse(t.rotation());
      shape.half = glm::max(glm::abs(box->size()) * scale * 0.5f, Vector3(1e-4f));
      const glm::mat3 r = glm::mat3_cast(t.rotation());
      // The world half extent along axis i is the sum of |R(i, j)| * half[j]; glm stores columns
      // first, hence r[j][i]. A box with half extents of 1 turned 45 degrees about y reaches about
      // 1.41 along x and z.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) extent[i] += std::abs(r[j][i]) * shape.half[j];
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
      shape.kind = Kind::Sphere;
      shape.center = t.position() + t.rotation() * (sphere->center() * t.lossyScale());
      // The largest axis scale sets the radius, so the shape stays a sphere under uneven scaling.
      shape.radius =
          std::max(std::abs(sphere->radius()) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
      extent = Vector3(shape.radius);
    }
    const auto index = static_cast<std::uint32_t>(shapes_.size());
    // Shapes of other kinds have no closed form here: every cell is unsure of them.
    const Vector4 bounds =
        shape.kind == Kind::Other
            ? Everywhere()
            : Vector4(shape.center.x - extent.x, shape.center.z - extent.z,
                      shape.center.x + extent.x, shape.center.z + extent.z);
    // A ray meets a shape only inside its bounds, but a sphere does so from up to its radius away.
    // Both get `kUnsure` on top, so that near misses are still examined and can be flagged.
    const float grow = maxRadius + kUnsure;
    if (forRays) rayReach.emplace_back(index, bounds + Vector4(-kUnsure, -kUnsure, kUnsure, kUnsure));
    if (forSpheres) sphereReach.emplace_back(index, bounds + Vector4(-grow, -grow, grow, grow));
    shapes_.push_back(shape);
  }
  File(rayBuckets_, rayReach);
  File(sphereBuckets_, sphereReach);
}

// Packs the lists of all cells into one array: the shapes of cell i are index[start[i]] up to, not
// including, index[start[i + 1]]. The first pass counts, the second fills, and both must walk the
// same ranges. Counts of 2, 0 and 3 give starts 0, 2, 2, 5.
void StaticGeometry::File(Buckets& buckets,
                          const std::vector<std::pair<std::uint32_t, Vector4>>& reach) const {
  const int w = grid_.width(), d = grid_.depth();
  const float cell = grid_.cellSize();
  const Vector3 origin = grid_.origin();
  const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(d);
  // The cells whose centres may lie in a rectangle (a superset: the tests themselves are exact).
  auto range = [&](const Vector4& r, int& x0, int& z0, int& x1, int& z1) {
    // Subtracting 0.5 measures from cell centres: 1 m from the origin with 0.25 m cells gives 3.5,
    // so a lower bound starts at cell 3 and an upper one ends at cell 4. The limit applied before
    // the cast keeps the infinities of Everywhere() from reaching the int conversion, which is
    // undefined for them.
    auto lo = [&](float v, float o, int n) {
      return std::clamp(static_cast<int>(std::floor(std::max((v - o) / cell - 0.5f, -1.0f))), 0,
                        n - 1);
    };
    auto hi = [&](float v, float o, int n) {
      return std::clamp(static_cast<int>(std::ceil(std::min((v - o) / cell - 0.5f,
                                                            static_cast<float>(n)))),
                        0, n - 1);
    };
    x0 = lo(r.x, origin.x, w);
    z0 = lo(r.y, origin.z, d);
    x1 = hi(r.z, origin.x, w);
    z1 = hi(r.w, origin.z, d);
    // Clamping alone would file a rectangle wholly outside the grid under its border cells, so
    // those are rejected here.
    return r.x <= origin.x + cell * static_cast<float>(w) && r.z >= origin.x &&
           r.y <= origin.z + cell * static_cast<float>(d) && r.w >= origin.z;
  };
  buckets.start.assign(cells + 1, 0);
  for (const auto& [shape, r] : reach) {
    int x0, z0, x1, z1;
    if (!range(r, x0, z0, x1, z1)) continue;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++buckets.start[CellIndex({x, z}) + 1];
  }
  for (std::size_t i = 0; i < cells; ++i) buckets.start[i + 1] += buckets.start[i];
  buckets.index.resize(buckets.start[cells]);
  // The next free slot of each cell, advanced while filling; a copy, since the queries need
  // `start` intact.
  std::vector<std::uint32_t> fill(buckets.start.begin(), buckets.start.end() - 1);
  for (const auto& [shape, r] : reach) {
    int x0, z0, x1, z1;
    if (!range(r, x0, z0, x1, z1)) continue;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) buckets.index[fill[CellIndex({x, z})]++] = shape;
  }
}

// Keeps the highest surface found within `length` below `top`; `floor` stays empty when nothing is
// hit. `unsure` is never cleared once set, even if another shape gives a clear hit, so callers
// must look at it before using `floor`.
StaticGeometry::Ray StaticGeometry::FirstFloorBelow(NavCell cell, float top, float length) const {
  Ray out;
  const Vector3 c = grid_.CenterOf(cell);
  const Vector3 from(c.x, top, c.z);
  const std::size_t i = CellIndex(cell);
  for (std::uint32_t k = rayBuckets_.start[i]; k < rayBuckets_.start[i + 1]; ++k) {
    const Shape& s = shapes_[rayBuckets_.index[k]];
    float entry = 0;  // distance down the ray to the surface
    if (s.kind == Kind::Box) {
      // Slab test in the box's own axes: the ray is inside from the latest entry to the earliest
      // exit over the three axes. The change of axes only rotates, so distances stay in metres.
      // From 2 m above the centre of an upright box with half height 0.5, the y planes are met at
      // 1.5 and 2.5, so `entry` is 1.5.
      const Vector3 o = s.toLocal * (from - s.center);
      const Vector3 dir = s.toLocal * Vector3(0.0f, -1.0f, 0.0f);
      float tmin = -std::numeric_limits<float>::infinity();
      float tmax = std::numeric_limits<float>::infinity();
      bool miss = false;
      for (int a = 0; a < 3 && !miss; ++a) {
        // The ray runs parallel to these two faces, so dividing would be meaningless: it misses
        // unless it starts between them.
        if (std::abs(dir[a]) < 1e-6f) {
          const float outside = std::abs(o[a]) - s.half[a];
          if (std::abs(outside) < kUnsure) out.unsure = true;
          miss = outside > 0;
          continue;
        }
        float t1 = (-s.half[a] - o[a]) / dir[a];
        float t2 = (s.half[a] - o[a]) / dir[a];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
      }
      if (miss) continue;
      if (std::abs(tmin - tmax) < kUnsure) out.unsure = true;  // grazing an edge or corner
      if (tmin > tmax || tmax < 0) continue;
      entry = tmin;
      const Vector3 at = o + dir * entry;
      // The entry point lies on one face already, so a count of two or more means it is also close
      // to an edge.
      int nearFaces = 0;  // faces the entry point lies within the rounding of
      for (int a = 0; a < 3; ++a) nearFaces += std::abs(at[a]) > s.half[a] - kRoundedEdges;
      if (nearFaces >= 2) out.unsure = true;
    } else if (s.kind == Kind::Sphere) {
      const float dx = from.x - s.center.x, dz = from.z - s.center.z;
      const float across = std::sqrt(dx * dx + dz * dz);
      if (std::abs(across - s.radius) < kUnsure) out.unsure = true;
      if (across >= s.radius) continue;
      // Half the length of the vertical chord: with radius 1 and 0.6 m off the axis, the surface
      // is 0.8 m above the centre.
      const float h = std::sqrt(s.radius * s.radius - across * across);
      if (top - (s.center.y - h) < 0) continue;  // wholly above the ray's start
      entry = top - (s.center.y + h);
    } else {
      out.unsure = true;
      return out;
    }
    // A surface this close to either end of the ray could count as hit or missed.
    if (std::abs(entry) < kUnsure || std::abs(entry - length) < kUnsure) out.unsure = true;
    if (entry < 0) out.unsure = true;  // the ray starts inside: the world's rule decides
    if (entry < 0 || entry > length) continue;
    const float y = top - entry;
    if (!out.floor || y > *out.floor) out.floor = y;
  }
  return out;
}

// Stops at the first clear contact, so `touches` holds even if an earlier shape set `unsure`.
// Without a contact, `unsure` means that the negative answer is not settled.
StaticGeometry::Overlap StaticGeometry::SphereTouchesObstacle(NavCell cell, float y,
                                                              float radius) const {
  Overlap out;
  const Vector3 c = grid_.CenterOf(cell);
  const Vector3 at(c.x, y, c.z);
  const std::size_t i = CellIndex(cell);
  for (std::uint32_t k = sphereBuckets_.start[i]; k < sphereBuckets_.start[i + 1]; ++k) {
    const Shape& s = shapes_[sphereBuckets_.index[k]];
    float gap = 0;  // distance from the sphere's centre to the shape, minus the sphere's radius
    if (s.kind == Kind::Box) {
      const Vector3 q = s.toLocal * (at - s.center);
      // With the sphere's centre inside the box, `closest` equals `q` and the gap is simply minus
      // the radius, which counts as touching.
      const Vector3 closest = glm::clamp(q, -s.half, s.half);
      gap = glm::length(q - closest) - radius;
      int clamped = 0;  // closest on a face (1), an edge (2) or a corner (3)
      for (int a = 0; a < 3; ++a) clamped += closest[a] != q[a];
      // A radius of 0.4 with its centre 0.3 m beyond two faces is 0.424 m from the edge: the gap
      // of 0.024 falls within the rounding, so the world has to decide.
      if (clamped >= 2 && std::abs(gap) < kRoundedEdges) {
        out.unsure = true;
        continue;
      }
    } else if (s.kind == Kind::Sphere) {
      gap = glm::length(at - s.center) - s.radius - radius;
    } else {
      out.unsure = true;
      return out;
    }
    if (std::abs(gap) < kUnsure) {
      out.unsure = true;
    } else if (gap < 0) {
      out.touches = true;
      return out;
    }
  }
  return out;
}

}  // namespace velmora::engine::detail
