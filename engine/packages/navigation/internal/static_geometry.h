#pragma once
// The bake's view of an arena's static colliders, answered in closed form. Arenas are made of
// boxes and spheres; asking the physics world a ray and two sphere overlaps per cell costs tens
// of milliseconds a level (most of it in the narrow phase and the query set-up), while the same
// answers from the shapes themselves take well under one. Each shape is filed under the grid
// cells it can reach, so a cell only tests the few shapes near it.
//
// Where a closed form would guess (a collider of another kind, a ray starting inside a shape),
// the answer is "unsure" and the bake asks the physics world for that cell as before.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/layers.h"
#include "engine/math.h"
#include "engine/packages/navigation/nav_grid.h"

namespace velmora::engine {
class Collider;
}

namespace velmora::engine::detail {

class StaticGeometry {
 public:
  struct Ray {
    bool unsure = false;
    std::optional<float> floor;  ///< height of the first static surface below, if any
  };
  struct Overlap {
    bool unsure = false;
    bool touches = false;
  };

  /// Files the simulated static colliders of `walkable` (for rays) and `obstacles` (for spheres
  /// of up to `maxRadius`) under the cells of `grid`. `isStatic` decides what counts as static.
  StaticGeometry(const NavGrid& grid, LayerMask walkable, LayerMask obstacles, float maxRadius,
                 bool (*isStatic)(const Collider*));

  /// A ray straight down from `top` over `length` metres through the centre of `cell`.
  Ray FirstFloorBelow(NavCell cell, float top, float length) const;
  /// A sphere centred over `cell` at height `y`.
  Overlap SphereTouchesObstacle(NavCell cell, float y, float radius) const;

 private:
  enum class Kind : std::uint8_t { Box, Sphere, Other };
  struct Shape {
    Kind kind = Kind::Other;
    Vector3 center{0.0f};
    Quaternion toLocal{1.0f, 0.0f, 0.0f, 0.0f};  ///< world to the box's frame
    Vector3 half{0.0f};                          ///< box half extents
    float radius = 0;                            ///< sphere radius
  };
  // Cells to shape indices, compressed rows: shapes of cell i are at index_[start_[i]..start_[i+1]).
  struct Buckets {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> index;
  };

  void File(Buckets& buckets, const std::vector<std::pair<std::uint32_t, Vector4>>& reach) const;
  std::size_t CellIndex(NavCell c) const {
    return static_cast<std::size_t>(c.z) * static_cast<std::size_t>(grid_.width()) +
           static_cast<std::size_t>(c.x);
  }

  const NavGrid& grid_;
  std::vector<Shape> shapes_;
  Buckets rayBuckets_;
  Buckets sphereBuckets_;
};

}  // namespace velmora::engine::detail
