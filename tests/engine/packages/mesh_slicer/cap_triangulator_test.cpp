#include "engine/packages/mesh_slicer/cap_triangulator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

struct Shape {
  std::vector<glm::dvec2> points;
  std::vector<uint32_t> starts{0};

  // Adds a loop; `clockwise` reverses the given (counter-clockwise) order.
  Shape& Loop(std::vector<glm::dvec2> loop, bool clockwise = false) {
    if (clockwise) std::reverse(loop.begin(), loop.end());
    points.insert(points.end(), loop.begin(), loop.end());
    starts.push_back(static_cast<uint32_t>(points.size()));
    return *this;
  }
};

// Corners of an axis-aligned rectangle, counter-clockwise, each side cut into `pieces` collinear steps.
std::vector<glm::dvec2> Rectangle(glm::dvec2 lo, glm::dvec2 hi, int pieces = 1) {
  const glm::dvec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  std::vector<glm::dvec2> out;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < pieces; ++k) out.push_back(corners[c] + (corners[(c + 1) % 4] - corners[c]) * (double(k) / pieces));
  }
  return out;
}

double SignedArea(const Shape& s) {
  double area = 0;
  for (size_t l = 0; l + 1 < s.starts.size(); ++l) {
    for (uint32_t i = s.starts[l]; i < s.starts[l + 1]; ++i) {
      const glm::dvec2 &p = s.points[i], &q = s.points[i + 1 < s.starts[l + 1] ? i + 1 : s.starts[l]];
      area += 0.5 * (p.x * q.y - q.x * p.y);
    }
  }
  return area;
}

// Triangulates and checks against the loops themselves: every triangle wound like the loops and not
// flat, the areas adding up to the region's, each loop edge used once in its direction and every
// other edge once each way.
std::string TriangulateAndCheck(const Shape& s, size_t* triangleCount = nullptr) {
  CapTriangulator triangulator;
  std::vector<uint32_t> triangles;
  std::vector<CapTriangulator::Centroid> centroids;
  triangulator.Triangulate(s.points, s.starts, 1e-12, 1e-9, triangles, centroids);
  auto at = [&](uint32_t i) {
    if (i < s.points.size()) return s.points[i];
    const auto& c = centroids[i - s.points.size()];
    return (s.points[c.a] + s.points[c.b] + s.points[c.c]) / 3.0;
  };
  const double sense = SignedArea(s) >= 0 ? 1.0 : -1.0;
  double area = 0;
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const glm::dvec2 a = at(triangles[t]), b = at(triangles[t + 1]), c = at(triangles[t + 2]);
    const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
    // Where loops touch, a triangle may join the two copies of the shared point: it has no area and
    // the slicer drops it (its other two edges cancel each other).
    const bool joint = a == b || b == c || a == c;
    if (!joint && twice * sense / longest <= 1e-9) return "a flat or inverted triangle";
    area += 0.5 * twice;
    for (int e = 0; e < 3; ++e) ++edges[{triangles[t + e], triangles[t + (e + 1) % 3]}];
  }
  if (std::abs(area - SignedArea(s)) > 1e-9 * std::max(1.0, std::abs(area))) return "areas do not add up";
  for (size_t l = 0; l + 1 < s.starts.size(); ++l) {
    for (uint32_t i = s.starts[l]; i < s.starts[l + 1]; ++i) {
      const uint32_t j = i + 1 < s.starts[l + 1] ? i + 1 : s.starts[l];
      const auto forward = edges.find({i, j});
      if (forward == edges.end() || forward->second != 1) return "a loop edge not covered once";
      if (edges.count({j, i}) != 0) return "a loop edge walked backwards";
      edges.erase({i, j});
    }
  }
  for (const auto& [edge, count] : edges) {
    if (count != 1) return "an inner edge used twice";
    const auto reverse = edges.find({edge.second, edge.first});
    if (reverse == edges.end() || reverse->second != 1) return "an inner edge without its reverse";
  }
  if (triangleCount) *triangleCount = triangles.size() / 3;
  return {};
}

TEST(CapTriangulator, CoversEveryKindOfSectionExactlyWithoutFlatTriangles) {
  std::vector<glm::dvec2> comb;  // teeth up and down: a split and a merge vertex per gap
  for (int i = 0; i < 12; ++i) {
    comb.push_back({i * 2.0, i % 2 ? -1.0 : -3.0});
    comb.push_back({i * 2.0 + 1, i % 2 ? -1.0 : -3.0});
  }
  for (int i = 11; i >= 0; --i) {
    comb.push_back({i * 2.0 + 1, i % 2 ? 3.0 : 1.0});
    comb.push_back({i * 2.0, i % 2 ? 3.0 : 1.0});
  }
  std::vector<glm::dvec2> ring;
  for (int i = 0; i < 64; ++i) {
    const double a = 2 * std::numbers::pi * i / 64;
    ring.push_back({3 * std::cos(a), 3 * std::sin(a)});
  }
  struct Case {
    const char* name;
    Shape shape;
  };
  Case cases[] = {
      {"square", Shape().Loop(Rectangle({0, 0}, {1, 1}))},
      {"square with collinear runs", Shape().Loop(Rectangle({0, 0}, {1, 1}, 25))},
      {"clockwise square", Shape().Loop(Rectangle({0, 0}, {2, 1}, 3), true)},
      {"comb", Shape().Loop(comb)},
      {"hole with an island", Shape()
                                  .Loop(Rectangle({-4, -4}, {4, 4}, 4))
                                  .Loop(Rectangle({-2, -2}, {2, 2}, 3), true)
                                  .Loop(Rectangle({-1, -1}, {1, 1}, 2))},
      {"round outline, two holes", Shape()
                                       .Loop(ring)
                                       .Loop(Rectangle({-2, -0.5}, {-0.5, 0.5}, 2), true)
                                       .Loop(Rectangle({0.5, -0.5}, {2, 0.5}), true)},
      {"islands side by side", Shape().Loop(Rectangle({0, 0}, {1, 1})).Loop(Rectangle({3, 0}, {4, 2}, 2))},
      {"squares touching at a corner", Shape().Loop(Rectangle({0, 0}, {1, 1})).Loop(Rectangle({1, 1}, {2, 2}))},
      // Sections touch at points both loops hold (a mesh vertex or a shared crossing).
      {"hole touching the outline", Shape()
                                        .Loop({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}})
                                        .Loop({{0, 2}, {2, 3}, {2, 1}})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TriangulateAndCheck(c.shape), "");
  }
}

// Points on one side of a triangle are fanned from the opposite corner: no extra point is needed,
// so a triangle with k points on one side becomes k + 1 triangles.
TEST(CapTriangulator, ARunOnOneSideIsFannedFromTheOppositeCorner) {
  std::vector<glm::dvec2> triangle = {{0, 0}};
  for (int k = 1; k <= 20; ++k) triangle.push_back({k / 21.0 * 3.0, 0});
  triangle.push_back({3, 0});
  triangle.push_back({1, 2});
  size_t count = 0;
  ASSERT_EQ(TriangulateAndCheck(Shape().Loop(triangle), &count), "");
  EXPECT_EQ(count, triangle.size() - 2);
}

}  // namespace
}  // namespace velmora::engine
