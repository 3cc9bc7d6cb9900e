#include "engine/packages/navigation/nav_grid.h"

#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

// A 10 x 10 m floor at 0.5 m cells, origin at (0, 0, 0).
NavGrid Floor() {
  NavGrid grid({0, 0, 0}, 20, 20, 0.5f);
  grid.FillRect({0, 0}, {10, 10}, true, 0.0f);
  return grid;
}

float Length(const std::vector<Vector3>& corners) {
  float total = 0;
  for (std::size_t i = 1; i < corners.size(); ++i)
    total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

// Every segment of the path stays on walkable cells (checked finely, independently of the planner).
bool StaysOnWalkableCells(const NavGrid& grid, const std::vector<Vector3>& corners) {
  for (std::size_t i = 1; i < corners.size(); ++i) {
    for (int k = 0; k <= 200; ++k) {
      const Vector3 p = glm::mix(corners[i - 1], corners[i], static_cast<float>(k) / 200.0f);
      if (!grid.IsWalkable(grid.CellAt(p))) return false;
    }
  }
  return true;
}

TEST(NavGrid, AnOpenFloorGivesAStraightLine) {
  NavGrid grid = Floor();
  std::vector<Vector3> corners;
  ASSERT_EQ(grid.FindPath({1, 0, 1}, {9, 0, 8}, corners), NavPathStatus::Complete);
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners.front(), Vector3(1, 0, 1));
  EXPECT_EQ(corners.back(), Vector3(9, 0, 8));
}

TEST(NavGrid, PathsGoAroundAWallWithoutCrossingIt) {
  NavGrid grid = Floor();
  grid.FillRect({4.5f, 0}, {5.5f, 7.5f}, false, 0.0f);  // a wall from z = 0 to 7.5 at x = 5
  std::vector<Vector3> corners;
  ASSERT_EQ(grid.FindPath({2, 0, 2}, {8, 0, 2}, corners), NavPathStatus::Complete);
  EXPECT_GT(corners.size(), 2u);
  EXPECT_TRUE(StaysOnWalkableCells(grid, corners));
  // Around the wall's end at z = 7.5: at least up and down again, and not much more.
  const float around = 2.0f * glm::length(Vector2(3.0f, 6.0f));
  EXPECT_GE(Length(corners), around - 0.1f);
  EXPECT_LE(Length(corners), around + 1.5f);
}

TEST(NavGrid, NoSlippingDiagonallyBetweenTwoBlockedCells) {
  NavGrid grid({0, 0, 0}, 4, 4, 1.0f);
  grid.FillRect({0, 0}, {4, 4}, true, 0.0f);
  grid.SetBaked({1, 2}, false, 0);  // two cells touching at a corner, with the gap at (2, 2)
  grid.SetBaked({2, 1}, false, 0);
  EXPECT_FALSE(grid.SegmentWalkable({1.5f, 0, 1.5f}, {2.5f, 0, 2.5f}));
  std::vector<Vector3> corners;
  ASSERT_EQ(grid.FindPath({1.5f, 0, 1.5f}, {2.5f, 0, 2.5f}, corners), NavPathStatus::Complete);
  EXPECT_TRUE(StaysOnWalkableCells(grid, corners));
  EXPECT_GT(Length(corners), 2.0f);
}

TEST(NavGrid, AnEnclosedGoalGivesAPartialPathAndAFarStartNoPath) {
  NavGrid grid = Floor();
  grid.FillRect({6, 6}, {10, 6.5f}, false, 0.0f);  // closes the corner x, z in 6..10
  grid.FillRect({6, 6}, {6.5f, 10}, false, 0.0f);
  std::vector<Vector3> corners;
  ASSERT_EQ(grid.FindPath({1, 0, 1}, {8, 0, 8}, corners), NavPathStatus::Partial);
  EXPECT_TRUE(StaysOnWalkableCells(grid, corners));
  // The closest reachable cells to (8, 8) lie just outside the enclosure, 2.25 m away.
  EXPECT_LT(glm::distance(corners.back(), Vector3(8, 0, 8)), 2.3f)
      << "ends at the closest reachable point";
  EXPECT_EQ(grid.FindPath({40, 0, 40}, {1, 0, 1}, corners), NavPathStatus::Invalid);
  EXPECT_TRUE(corners.empty());
}

TEST(NavGrid, CutsOverlapAndGiveTheirCellsBack) {
  NavGrid grid = Floor();
  const std::uint64_t before = grid.version();
  const NavFootprint box{.center = {5, 5}, .halfExtents = {1, 0.25f}, .yawDegrees = 90};
  const std::vector<NavCell> a = grid.CellsUnder(box, 0.0f);
  const std::vector<NavCell> b =
      grid.CellsUnder({.center = {5, 5}, .halfExtents = {0.6f, 0.6f}, .circle = true}, 0.0f);
  ASSERT_FALSE(a.empty());
  // Turned by 90 degrees about y the box's own x axis (2 m) runs along world z.
  for (NavCell c : a) {
    const Vector3 p = grid.CenterOf(c);
    EXPECT_LE(std::abs(p.x - 5), 0.25f);
    EXPECT_LE(std::abs(p.z - 5), 1.0f);
  }
  grid.Carve(a);
  grid.Carve(b);
  EXPECT_GT(grid.version(), before);
  const NavCell middle = grid.CellAt({5.25f, 0, 5.25f});
  EXPECT_FALSE(grid.IsWalkable(middle));
  grid.Uncarve(a);
  EXPECT_FALSE(grid.IsWalkable(middle)) << "still under the circle";
  grid.Uncarve(b);
  EXPECT_TRUE(grid.IsWalkable(middle));
  EXPECT_TRUE(grid.IsBakedWalkable(middle));
}

TEST(NavGrid, StepsAboveTheLimitDoNotConnect) {
  NavGrid grid = Floor();
  grid.FillRect({4, 0}, {6, 10}, true, 1.0f);  // a 1 m high ridge across the floor
  std::vector<Vector3> corners;
  EXPECT_EQ(grid.FindPath({1, 0, 5}, {9, 0, 5}, corners), NavPathStatus::Partial);
  grid.maxStepHeight = 1.0f;
  ASSERT_EQ(grid.FindPath({1, 0, 5}, {9, 0, 5}, corners), NavPathStatus::Complete);
}

}  // namespace
}  // namespace velmora::engine
