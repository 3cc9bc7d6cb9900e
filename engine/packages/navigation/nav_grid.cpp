/*
 * Keeps a flat grid of ground cells, with a baked walkable flag, a floor height and a count of
 * carves per cell, and finds paths over it. Baking and carving edit those arrays and raise
 * version_. Walkability combines flag and count, Connected adds the step-height limit, and both
 * the search and the line-of-sight walk step through Connected, so straightening a path obeys the
 * same limits as finding it. FindPath snaps its ends to walkable cells, runs A* and then drops
 * needless corners. Although const, it writes scratch arrays held by the grid, so two searches on
 * one grid must not overlap.
 */
#include "engine/packages/navigation/nav_grid.h"
#include "platform/errors/assert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::engine {
namespace {

constexpr float kSqrt2 = 1.41421356f;

// Length in cells, not metres, of the shortest 8-way route over open ground. For dx = 3, dz = 1 it
// gives 3 + 0.414 = 3.414: two straight steps and one diagonal. It uses the same step costs as
// FindPath and so never overestimates, which A* needs for shortest paths.
float Octile(NavCell a, NavCell b) {
  const float dx = static_cast<float>(std::abs(a.x - b.x));
  const float dz = static_cast<float>(std::abs(a.z - b.z));
  return std::max(dx, dz) + (kSqrt2 - 1.0f) * std::min(dx, dz);
}

float GroundDistance(Vector3 a, Vector3 b) {
  return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

// Negative sizes become 0, giving an empty grid. Cells start unwalkable at the origin's height
// until they are baked.
NavGrid::NavGrid(Vector3 origin, int width, int depth, float cellSize)
    : origin_(origin), width_(std::max(width, 0)), depth_(std::max(depth, 0)), cellSize_(cellSize) {
  VELMORA_ASSERT(cellSize > 0.0f, "NavGrid: the cell size must be positive");
  const std::size_t n = static_cast<std::size_t>(width_) * depth_;
  baked_.assign(n, 0);
  heights_.assign(n, origin.y);
  cuts_.assign(n, 0);
}

NavCell NavGrid::CellAt(Vector3 world) const {
  // Floor, not truncation: with an origin of 0 and cells of 0.5, x = -0.2 must fall in cell -1,
  // outside the grid, and not in cell 0. The result is not clamped, so it may be out of bounds.
  return {static_cast<int>(std::floor((world.x - origin_.x) / cellSize_)),
          static_cast<int>(std::floor((world.z - origin_.z) / cellSize_))};
}

Vector3 NavGrid::CenterOf(NavCell c) const {
  const float h = InBounds(c) ? heights_[Index(c)] : origin_.y;
  return {origin_.x + (static_cast<float>(c.x) + 0.5f) * cellSize_, h,
          origin_.z + (static_cast<float>(c.z) + 0.5f) * cellSize_};
}

// Leaves the carve count alone: a carved cell baked as walkable stays blocked until it is
// uncarved.
void NavGrid::SetBaked(NavCell c, bool walkable, float height) {
  if (!InBounds(c)) return;
  baked_[Index(c)] = walkable ? 1 : 0;
  heights_[Index(c)] = height;
  ++version_;
}

// A cell is taken when its centre lies in the rectangle, borders included; the y of min and max is
// world z. With unit cells from 0, the range 0 to 2 takes cells 0 and 1 (centres 0.5 and 1.5).
void NavGrid::FillRect(Vector2 min, Vector2 max, bool walkable, float height) {
  for (int z = 0; z < depth_; ++z) {
    for (int x = 0; x < width_; ++x) {
      const Vector3 c = CenterOf({x, z});
      if (c.x >= min.x && c.x <= max.x && c.z >= min.y && c.z <= max.y) {
        baked_[Index({x, z})] = walkable ? 1 : 0;
        heights_[Index({x, z})] = height;
      }
    }
  }
  ++version_;
}

bool NavGrid::IsBakedWalkable(NavCell c) const {
  return InBounds(c) && baked_[Index(c)] != 0;
}
bool NavGrid::IsWalkable(NavCell c) const {
  return InBounds(c) && baked_[Index(c)] != 0 && cuts_[Index(c)] == 0;
}
float NavGrid::HeightOf(NavCell c) const {
  return InBounds(c) ? heights_[Index(c)] : origin_.y;
}

// Does not test that the cells are neighbours; callers pass adjacent ones.
bool NavGrid::Connected(NavCell a, NavCell b) const {
  return IsWalkable(a) && IsWalkable(b) && std::abs(HeightOf(a) - HeightOf(b)) <= maxStepHeight;
}

std::vector<NavCell> NavGrid::CellsUnder(const NavFootprint& f, float inflate) const {
  std::vector<NavCell> cells;
  // A box's corners lie half a diagonal from its centre, so this radius bounds it at whatever yaw,
  // and only cells in that square need the exact test.
  const float reach =
      (f.circle ? f.halfExtents.x : glm::length(f.halfExtents)) + std::max(inflate, 0.0f);
  const NavCell lo = CellAt({f.center.x - reach, 0.0f, f.center.y - reach});
  const NavCell hi = CellAt({f.center.x + reach, 0.0f, f.center.y + reach});
  const float yaw = glm::radians(f.yawDegrees);
  // The box's own axes on the ground: +z turned by yaw towards +x.
  const Vector2 axisZ{std::sin(yaw), std::cos(yaw)};
  const Vector2 axisX{std::cos(yaw), -std::sin(yaw)};
  for (int z = std::max(lo.z, 0); z <= std::min(hi.z, depth_ - 1); ++z) {
    for (int x = std::max(lo.x, 0); x <= std::min(hi.x, width_ - 1); ++x) {
      const Vector3 c = CenterOf({x, z});
      const Vector2 d{c.x - f.center.x, c.z - f.center.y};
      float distance;
      if (f.circle) {
        distance = std::max(glm::length(d) - f.halfExtents.x, 0.0f);
      } else {
        // Distance to the box in its own frame: an axis on which the point is within the half
        // extent contributes 0. Half extents (2, 1) and local (3, 0.5) leave (1, 0), so a distance
        // of 1.
        const Vector2 local{glm::dot(d, axisX), glm::dot(d, axisZ)};
        const Vector2 outside = glm::max(glm::abs(local) - f.halfExtents, Vector2(0.0f));
        distance = glm::length(outside);
      }
      if (distance <= inflate) cells.push_back({x, z});
    }
  }
  return cells;
}

// Counts instead of setting a flag, so a cell under two overlapping obstacles stays blocked when
// one goes. Uncarve must therefore get the same cells that were carved. The count stops at its
// maximum, since wrapping to 0 would open the cell.
void NavGrid::Carve(std::span<const NavCell> cells) {
  for (NavCell c : cells)
    if (InBounds(c) && cuts_[Index(c)] < std::numeric_limits<std::uint16_t>::max())
      ++cuts_[Index(c)];
  ++version_;
}

void NavGrid::Uncarve(std::span<const NavCell> cells) {
  for (NavCell c : cells)
    if (InBounds(c) && cuts_[Index(c)] > 0) --cuts_[Index(c)];
  ++version_;
}

std::optional<NavCell> NavGrid::NearestWalkable(Vector3 world, float maxDistance) const {
  const NavCell centre = CellAt(world);
  if (IsWalkable(centre)) return centre;
  // The extra ring is needed because the point may sit at the edge of its cell: a centre in ring r
  // can then be only r - 0.5 cells away. With a limit of 4 cells plus the half cell of slack
  // below, ring 5 can still qualify at 4.5.
  const int rings = static_cast<int>(std::ceil(std::max(maxDistance, 0.0f) / cellSize_)) + 1;
  std::optional<NavCell> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (int r = 1; r <= rings; ++r) {
    // Cells of ring r are at least (r - 1) cells away: stop once nothing closer can come.
    if (best && (static_cast<float>(r) - 1.0f) * cellSize_ > bestDistance) break;
    for (int dz = -r; dz <= r; ++dz) {
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
        const NavCell c{centre.x + dx, centre.z + dz};
        if (!IsWalkable(c)) continue;
        const float d = GroundDistance(CenterOf(c), world);
        if (d <= maxDistance + cellSize_ * 0.5f && d < bestDistance) {
          bestDistance = d;
          best = c;
        }
      }
    }
  }
  return best;
}

bool NavGrid::SegmentWalkable(Vector3 from, Vector3 to) const {
  // Walks every cell the segment touches (Amanatides and Woo); through an exact corner both
  // side cells must be free, so a segment never slips diagonally between two blocked cells.
  NavCell c = CellAt(from);
  const NavCell end = CellAt(to);
  if (!IsWalkable(c)) return false;
  const float dx = to.x - from.x, dz = to.z - from.z;
  const int stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
  const int stepZ = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
  const float inf = std::numeric_limits<float>::infinity();
  const float fx = (from.x - origin_.x) / cellSize_, fz = (from.z - origin_.z) / cellSize_;
  const float gx = dx / cellSize_, gz = dz / cellSize_;
  // tMax is the fraction of the segment at which the next cell border is crossed, tDelta the
  // fraction between borders. For fx = 2.25 and gx = 3 the first crossing is at 0.75 / 3 = 0.25,
  // then every 1/3. An axis without movement gets infinity and is never chosen.
  float tMaxX = stepX > 0 ? (std::floor(fx) + 1.0f - fx) / gx
                          : (stepX < 0 ? (fx - std::floor(fx)) / -gx : inf);
  float tMaxZ = stepZ > 0 ? (std::floor(fz) + 1.0f - fz) / gz
                          : (stepZ < 0 ? (fz - std::floor(fz)) / -gz : inf);
  const float tDeltaX = stepX != 0 ? 1.0f / std::abs(gx) : inf;
  const float tDeltaZ = stepZ != 0 ? 1.0f / std::abs(gz) : inf;
  // Bounds the walk should rounding carry it past the end cell; the final comparison then reports
  // no sight.
  const int limit = std::abs(end.x - c.x) + std::abs(end.z - c.z) + 2;
  for (int i = 0; i < limit && !(c == end); ++i) {
    NavCell next = c;
    if (std::abs(tMaxX - tMaxZ) < 1e-6f) {
      const NavCell sideX{c.x + stepX, c.z}, sideZ{c.x, c.z + stepZ};
      if (!Connected(c, sideX) || !Connected(c, sideZ)) return false;
      next = {c.x + stepX, c.z + stepZ};
      tMaxX += tDeltaX;
      tMaxZ += tDeltaZ;
    } else if (tMaxX < tMaxZ) {
      next.x += stepX;
      tMaxX += tDeltaX;
    } else {
      next.z += stepZ;
      tMaxZ += tDeltaZ;
    }
    if (!Connected(c, next)) return false;
    c = next;
  }
  return c == end;
}

NavPathStatus NavGrid::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
  corners.clear();
  const std::optional<NavCell> start = NearestWalkable(from, 2.0f);
  if (!start) return NavPathStatus::Invalid;
  const std::optional<NavCell> goalCell = NearestWalkable(to, 2.0f);
  // With no walkable cell near the target, its own cell still steers the search. It cannot be
  // reached, so the result is a partial path towards it.
  const NavCell goal = goalCell ? *goalCell : CellAt(to);

  const std::size_t n = static_cast<std::size_t>(width_) * depth_;
  // An entry of g_ and parent_ counts only while its stamp equals search_, so a new search need
  // not clear the arrays.
  if (g_.size() != n) {
    g_.assign(n, 0.0f);
    parent_.assign(n, -1);
    stamp_.assign(n, 0);
    closed_.assign(n, 0);
    search_ = 0;
  }
  if (++search_ == 0) {  // wrapped: clear the stamps once
    std::fill(stamp_.begin(), stamp_.end(), 0);
    std::fill(closed_.begin(), closed_.end(), 0);
    search_ = 1;
  }
  // Reversed on purpose: the standard heap keeps its largest element on top, and the search needs
  // the lowest estimate.
  auto heapLess = [](const std::pair<float, std::int32_t>& a,
                     const std::pair<float, std::int32_t>& b) { return a.first > b.first; };
  open_.clear();
  const auto startIndex = static_cast<std::int32_t>(Index(*start));
  g_[startIndex] = 0.0f;
  parent_[startIndex] = -1;
  stamp_[startIndex] = search_;
  open_.push_back({Octile(*start, goal), startIndex});
  std::int32_t best = startIndex;
  float bestH = Octile(*start, goal);
  bool reached = false;
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), heapLess);
    const std::int32_t current = open_.back().second;
    open_.pop_back();
    // A cell is pushed again when a cheaper way to it turns up; the older, dearer entries are
    // dropped here.
    if (closed_[current] == search_) continue;
    closed_[current] = search_;
    const NavCell c{current % width_, current / width_};
    const float h = Octile(c, goal);
    // Remembers the expanded cell closest to the goal, where a partial path will end.
    if (h < bestH) {
      bestH = h;
      best = current;
    }
    if (c == goal) {
      reached = true;
      best = current;
      break;
    }
    for (int k = 0; k < 8; ++k) {
      const NavCell nb{c.x + kDx[k], c.z + kDz[k]};
      if (!Connected(c, nb)) continue;
      // A diagonal needs both side cells connected too, as in SegmentWalkable, so paths do not cut
      // blocked corners.
      if (k >= 4 && (!Connected(c, {nb.x, c.z}) || !Connected(c, {c.x, nb.z}))) continue;
      const auto ni = static_cast<std::int32_t>(Index(nb));
      if (closed_[ni] == search_) continue;
      const float cost = g_[current] + (k >= 4 ? kSqrt2 : 1.0f);
      if (stamp_[ni] != search_ || cost < g_[ni]) {
        stamp_[ni] = search_;
        g_[ni] = cost;
        parent_[ni] = current;
        open_.push_back({cost + Octile(nb, goal), ni});
        std::push_heap(open_.begin(), open_.end(), heapLess);
      }
    }
  }

  cellPath_.clear();
  for (std::int32_t i = best; i >= 0; i = parent_[i]) cellPath_.push_back({i % width_, i / width_});
  std::reverse(cellPath_.begin(), cellPath_.end());

  // Points: the real start (on its cell's floor), the cell centres, the real end when reached.
  Vector3 first = from;
  if (!(CellAt(from) == *start)) first = CenterOf(*start);
  first.y = HeightOf(*start);
  Vector3 last = CenterOf(cellPath_.back());
  if (reached && CellAt(to) == goal) {
    last = to;
    last.y = HeightOf(goal);
  }
  std::vector<Vector3>& points = corners;  // built in place, then straightened
  points.push_back(first);
  for (std::size_t i = 1; i + 1 < cellPath_.size(); ++i) points.push_back(CenterOf(cellPath_[i]));
  if (cellPath_.size() > 1 || !(last == first)) points.push_back(last);

  // Straighten: from each kept corner, run ahead while the next point is still in straight sight.
  std::size_t keep = 0;
  std::size_t anchor = 0;
  // Writing in place works because keep never passes anchor. If point 0 sees as far as 2, and 2 as
  // far as 4, then 0, 2 and 4 are kept. The immediate next point is accepted without a sight test,
  // so the loop always advances.
  while (anchor + 1 < points.size()) {
    std::size_t next = anchor + 1;
    while (next + 1 < points.size() && SegmentWalkable(points[anchor], points[next + 1])) ++next;
    points[keep++] = points[anchor];
    anchor = next;
  }
  points[keep++] = points.back();
  points.resize(keep);
  return reached ? NavPathStatus::Complete : NavPathStatus::Partial;
}

}  // namespace velmora::engine
