#include "engine/packages/mesh_slicer/mesh_slicer.h"

#include <cmath>
#include <numbers>
#include <random>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

double CapArea(const Mesh& m) {
  double area = 0;
  const auto& cap = m.submeshes.back();
  for (size_t t = 0; t + 2 < cap.size(); t += 3) {
    glm::dvec3 a = m.positions[cap[t]], b = m.positions[cap[t + 1]], c = m.positions[cap[t + 2]];
    area += 0.5 * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}

struct Cut {
  Mesh upper, lower;
  bool ok = false;
};

Cut DoCut(const Mesh& source, glm::vec3 point, glm::vec3 normal, UvRegion region = {}) {
  MeshSlicer slicer;
  Cut cut;
  cut.ok = slicer.Slice(source, {point, normal}, region, cut.upper, cut.lower);
  return cut;
}

TEST(MeshSlicer, CubeCutGivesTwoClosedHalvesWhoseVolumesSumToTheCube) {
  Mesh cube = MakeBox({1, 1, 1});
  Cut cut = DoCut(cube, {0, 0.1f, 0}, {0, 1, 0});
  ASSERT_TRUE(cut.ok);
  EXPECT_TRUE(IsWatertight(cut.upper));
  EXPECT_TRUE(IsWatertight(cut.lower));
  EXPECT_NEAR(SignedVolume(cut.upper), 0.4, 1e-5);
  EXPECT_NEAR(SignedVolume(cut.lower), 0.6, 1e-5);
  // The source's material slot plus one for the cut face, which is a 1 x 1 square.
  ASSERT_EQ(cut.upper.submeshes.size(), 2u);
  ASSERT_EQ(cut.lower.submeshes.size(), 2u);
  EXPECT_NEAR(CapArea(cut.upper), 1.0, 1e-5);
  EXPECT_NEAR(CapArea(cut.lower), 1.0, 1e-5);
  // Every upper position lies on or above the plane, every lower one on or below.
  for (const auto& p : cut.upper.positions) EXPECT_GE(p.y, 0.1f - 1e-6f);
  for (const auto& p : cut.lower.positions) EXPECT_LE(p.y, 0.1f + 1e-6f);
}

TEST(MeshSlicer, HullsStayClosedForHardPlanesAndShapes) {
  struct Shape {
    const char* name;
    Mesh mesh;
  };
  Shape shapes[] = {{"box", MakeBox({1, 2, 1})},
                    {"cylinder", MakeCylinder(0.5f, 1.0f, 24)},
                    {"sphere", MakeUvSphere(1.0f, 24, 12)},
                    {"torus", MakeTorus(1.0f, 0.3f, 24, 12)}};
  struct Plane {
    const char* name;
    glm::vec3 point, normal;
  };
  Plane planes[] = {
      {"horizontal", {0, 0.2f, 0}, {0, 1, 0}},
      {"through the centre", {0, 0, 0}, {0, 0, 1}},
      {"oblique", {0.1f, 0.05f, -0.1f}, {0.3f, 1.0f, 0.2f}},
      {"through box vertices", {0, 0, 0}, {1, 0, -1}},  // the box's vertical edges lie in it
      {"along the torus plane", {0, 0, 0}, {0, 1, 0}},  // a ring-shaped section with a hole
      {"downwards", {0, 0.1f, 0}, {0, -1, 0}},
  };
  for (auto& shape : shapes) {
    const double volume = SignedVolume(shape.mesh);
    for (auto& plane : planes) {
      SCOPED_TRACE(std::string(shape.name) + " / " + plane.name);
      Cut cut = DoCut(shape.mesh, plane.point, plane.normal);
      ASSERT_TRUE(cut.ok);
      EXPECT_TRUE(cut.upper.IsValid());
      EXPECT_TRUE(cut.lower.IsValid());
      EXPECT_TRUE(IsWatertight(cut.upper));
      EXPECT_TRUE(IsWatertight(cut.lower));
      EXPECT_NEAR(SignedVolume(cut.upper) + SignedVolume(cut.lower), volume, volume * 1e-4);
      EXPECT_GT(SignedVolume(cut.upper), 0.0);
      EXPECT_GT(SignedVolume(cut.lower), 0.0);
    }
  }
}

TEST(MeshSlicer, SectionsWithHolesAndSeveralIslandsAreCappedExactly) {
  const double pi = std::numbers::pi;
  const float major = 1.0f, minor = 0.3f;
  Mesh torus = MakeTorus(major, minor, 48, 24);
  // Along its own plane the section is an annulus: outer minus inner polygon.
  Cut ring = DoCut(torus, {0, 0, 0}, {0, 1, 0});
  ASSERT_TRUE(ring.ok);
  auto polygonArea = [&](double radius, int sides) { return 0.5 * sides * radius * radius * std::sin(2 * pi / sides); };
  EXPECT_NEAR(CapArea(ring.upper), polygonArea(major + minor, 48) - polygonArea(major - minor, 48), 1e-4);
  // Straight through the centre: two separate discs (24-gons of the tube's cross-section).
  Cut islands = DoCut(torus, {0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(islands.ok);
  EXPECT_NEAR(CapArea(islands.lower), 2 * polygonArea(minor, 24), 1e-4);
  EXPECT_TRUE(IsWatertight(islands.upper));
}

TEST(MeshSlicer, PlanesThatMissOrOnlyTouchReturnNothingAndLeaveOutputsAlone) {
  Mesh cube = MakeBox({1, 1, 1});
  MeshSlicer slicer;
  Mesh upper = MakeBox({3, 3, 3}), lower;
  const size_t before = upper.positions.size();
  struct Case {
    const char* name;
    glm::vec3 point, normal;
  };
  Case cases[] = {{"above", {0, 2, 0}, {0, 1, 0}},
                  {"on the top face", {0, 0.5f, 0}, {0, 1, 0}},
                  {"on the bottom face, facing down", {0, -0.5f, 0}, {0, -1, 0}},
                  {"through one corner only", {0.5f, 0.5f, 0.5f}, {1, 1, 1}},
                  {"zero normal", {0, 0, 0}, {0, 0, 0}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(slicer.Slice(cube, {c.point, c.normal}, {}, upper, lower));
    EXPECT_EQ(upper.positions.size(), before);
  }
  EXPECT_FALSE(slicer.Slice(Mesh{}, {}, {}, upper, lower));
}

TEST(MeshSlicer, CapFacesAwayFromEachHullWithTexturesInTheRegion) {
  Mesh cube = MakeBox({2, 2, 2});
  const UvRegion region{{0.5f, 0.25f}, {1.0f, 0.75f}};
  Cut cut = DoCut(cube, {0, 0, 0}, {0, 0, 1}, region);
  ASSERT_TRUE(cut.ok);
  for (const Mesh* hull : {&cut.upper, &cut.lower}) {
    const float facing = hull == &cut.upper ? -1.0f : 1.0f;
    const auto& cap = hull->submeshes.back();
    ASSERT_FALSE(cap.empty());
    for (uint32_t i : cap) {
      EXPECT_EQ(hull->normals[i], glm::vec3(0, 0, facing));
      EXPECT_GE(hull->uvs[i].x, region.min.x - 1e-6f);
      EXPECT_LE(hull->uvs[i].x, region.max.x + 1e-6f);
      EXPECT_GE(hull->uvs[i].y, region.min.y - 1e-6f);
      EXPECT_LE(hull->uvs[i].y, region.max.y + 1e-6f);
    }
    // The winding agrees with the normal: the triangles face away from the hull.
    for (size_t t = 0; t + 2 < cap.size(); t += 3) {
      glm::vec3 a = hull->positions[cap[t]], b = hull->positions[cap[t + 1]], c = hull->positions[cap[t + 2]];
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), glm::vec3(0, 0, facing)), 0.0f);
    }
  }
}

TEST(MeshSlicer, KeepsEveryMaterialSlotAndAddsOneForTheCut) {
  Mesh cube = MakeBox({1, 1, 1});
  // Move the top and bottom faces to a second material.
  cube.submeshes.resize(2);
  auto& first = cube.submeshes[0];
  cube.submeshes[1].assign(first.end() - 12, first.end());
  first.resize(first.size() - 12);
  Cut cut = DoCut(cube, {0, 0, 0}, {0, 1, 0});
  ASSERT_TRUE(cut.ok);
  ASSERT_EQ(cut.upper.submeshes.size(), 3u);
  EXPECT_FALSE(cut.upper.submeshes[1].empty());  // the top face stays in its slot
  EXPECT_FALSE(cut.upper.submeshes[2].empty());  // the cut face
  EXPECT_TRUE(IsWatertight(cut.upper));
  EXPECT_TRUE(IsWatertight(cut.lower));
}

TEST(MeshSlicer, RandomPlanesThroughAClosedMeshAlwaysGiveClosedHulls) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  Mesh sphere = MakeUvSphere(1.0f, 16, 8);
  MeshSlicer slicer;  // reused, as the game does
  Mesh upper, lower;
  int cuts = 0;
  for (int i = 0; i < 300; ++i) {
    glm::vec3 normal{unit(rng), unit(rng), unit(rng)};
    // Every fifth plane goes exactly through a vertex of the mesh.
    glm::vec3 point = i % 5 == 0 ? sphere.positions[rng() % sphere.positions.size()]
                                 : glm::vec3{unit(rng), unit(rng), unit(rng)} * 0.8f;
    if (!slicer.Slice(sphere, {point, normal}, {}, upper, lower)) continue;
    ++cuts;
    ASSERT_TRUE(IsWatertight(upper)) << "cut " << i;
    ASSERT_TRUE(IsWatertight(lower)) << "cut " << i;
  }
  EXPECT_GT(cuts, 200);
}

}  // namespace
}  // namespace velmora::engine
