#pragma once
// NavGrid: the walkable area of an arena as a grid of square cells on the ground plane, with a
// path planner over it. This is the geometry behind NavMeshSurface, NavMeshAgent and NavMeshCut;
// it knows nothing of objects and can be filled by hand (tests, tools) or baked from colliders.
//
// A cell is walkable when it was baked walkable and no cut covers it. Each cell has the height of
// its floor; neighbouring cells connect when their heights differ by at most `maxStepHeight`.
// Moves go to the 8 neighbours, diagonals only when both side cells are walkable too (no corner
// cutting). Paths are searched with A* and then straightened: each corner is kept only where the
// straight segment to the next one would leave walkable cells.
//
// Cell (x, z) covers world x in [origin.x + x * cellSize, origin.x + (x + 1) * cellSize), z
// likewise. Not thread-safe; main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/math.h"

namespace velmora::engine {

enum class NavPathStatus {
  Complete,  ///< reaches the destination
  Partial,   ///< the destination cannot be reached: ends at the reachable point closest to it
  Invalid,   ///< no path at all (the start is not near any walkable cell)
};

struct NavCell {
  int x = 0;
  int z = 0;
  friend bool operator==(NavCell, NavCell) = default;
};

/// An oriented box on the ground (a cut's footprint), world space.
struct NavFootprint {
  Vector2 center{0.0f};       ///< world x, z
  Vector2 halfExtents{0.5f};  ///< along the box's own axes
  float yawDegrees = 0;       ///< rotation about +y (turns +z towards +x)
  bool circle = false;        ///< a disc of radius halfExtents.x instead of a box
};

class NavGrid {
 public:
  NavGrid() = default;
  /// A grid of width x depth cells, all blocked, starting at `origin` (x, z of the corner; y the
  /// default floor height).
  NavGrid(Vector3 origin, int width, int depth, float cellSize);

  int width() const { return width_; }
  int depth() const { return depth_; }
  float cellSize() const { return cellSize_; }
  Vector3 origin() const { return origin_; }
  float maxStepHeight = 0.3f;

  bool InBounds(NavCell c) const { return c.x >= 0 && c.z >= 0 && c.x < width_ && c.z < depth_; }
  /// The cell containing a world point (may be out of bounds).
  NavCell CellAt(Vector3 world) const;
  /// The centre of a cell at its floor height.
  Vector3 CenterOf(NavCell c) const;

  /// Sets the baked state of one cell (out-of-bounds cells are ignored).
  void SetBaked(NavCell c, bool walkable, float height);
  /// Sets every cell in the world-space rectangle [min, max] (x, z) to walkable at `height`, or
  /// blocked.
  void FillRect(Vector2 min, Vector2 max, bool walkable, float height);
  bool IsBakedWalkable(NavCell c) const;
  /// Baked walkable and not cut.
  bool IsWalkable(NavCell c) const;
  float HeightOf(NavCell c) const;
  bool Connected(NavCell a, NavCell b) const;

  /// Cells whose centres lie inside the footprint grown by `inflate` metres (a rounded box).
  std::vector<NavCell> CellsUnder(const NavFootprint& footprint, float inflate) const;
  /// Adds / removes one cut over the cells (cuts may overlap; a cell is free when none covers it).
  void Carve(std::span<const NavCell> cells);
  void Uncarve(std::span<const NavCell> cells);
  /// Grows with every change of walkability (bake or cut): paths planned earlier may be stale.
  std::uint64_t version() const { return version_; }

  /// The walkable cell nearest to a world point within `maxDistance` metres (on the ground plane),
  /// or none.
  std::optional<NavCell> NearestWalkable(Vector3 world, float maxDistance) const;
  /// True when the straight segment between two points on the ground crosses only walkable,
  /// connected cells.
  bool SegmentWalkable(Vector3 from, Vector3 to) const;

  /// Plans from `from` to `to`; `corners` receives the straightened path, starting at `from`
  /// (moved onto the walkable area when it stood just off it) and ending at `to` (or at the end of
  /// a partial path), each at its floor height. Empty for Invalid.
  NavPathStatus FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

 private:
  std::size_t Index(NavCell c) const { return static_cast<std::size_t>(c.z) * width_ + c.x; }

  Vector3 origin_{0.0f};
  int width_ = 0;
  int depth_ = 0;
  float cellSize_ = 0.25f;
  std::vector<std::uint8_t> baked_;
  std::vector<float> heights_;
  std::vector<std::uint16_t> cuts_;
  std::uint64_t version_ = 0;

  // Search scratch, kept to avoid allocating per search.
  mutable std::vector<float> g_;
  mutable std::vector<std::int32_t> parent_;
  mutable std::vector<std::uint32_t> stamp_;
  mutable std::vector<std::uint32_t> closed_;
  mutable std::uint32_t search_ = 0;
  mutable std::vector<std::pair<float, std::int32_t>> open_;
  mutable std::vector<NavCell> cellPath_;
};

}  // namespace velmora::engine
