#include "engine/packages/mesh_slicer/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "tests/engine/packages/mesh_slicer/cut_check.h"

namespace velmora::engine {
namespace {

using testing::CheckCut;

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
      EXPECT_EQ(CheckCut(shape.mesh, {plane.point, plane.normal}, cut.upper, cut.lower), "");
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
    ASSERT_EQ(CheckCut(sphere, {point, normal}, upper, lower), "") << "cut " << i;
  }
  EXPECT_GT(cuts, 200);
}


// The meshes every cut below is tried on.
struct NamedMesh {
  const char* name;
  Mesh mesh;
};

std::vector<NamedMesh> TestMeshes() {
  std::vector<NamedMesh> meshes;
  meshes.push_back({"split cube", testing::MakeSplitCube(3)});
  meshes.push_back({"welded cube", testing::MakeWeldedCube()});
  meshes.push_back({"uv sphere", MakeUvSphere(1.0f, 24, 12)});
  meshes.push_back({"torus 10k", MakeTorus(1.0f, 0.35f, 100, 50)});
  meshes.push_back({"L prism", testing::MakeLPrism()});
  meshes.push_back({"star prism", testing::MakeStarPrism()});
  meshes.push_back({"holed box", testing::MakeHoledBox()});
  return meshes;
}

TEST(MeshSlicer, TestMeshesAreClosed) {
  for (const auto& m : TestMeshes()) {
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(IsWatertight(m.mesh));
    EXPECT_GT(SignedVolume(m.mesh), 0.0);
  }
}

// Generic planes: sections whose points are collinear along flat faces (the cubes, the prisms)
// must give caps without flat triangles, and every hull must pass the whole check.
TEST(MeshSlicer, SeededPlanesGiveCleanHullsOnEveryTestMesh) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  MeshSlicer slicer;
  Mesh upper, lower;
  for (const auto& m : TestMeshes()) {
    const Bounds bounds = m.mesh.ComputeBounds();
    int cuts = 0;
    for (int i = 0; i < 60; ++i) {
      const glm::vec3 normal{unit(rng), unit(rng), unit(rng)};
      const glm::vec3 point = bounds.Center() + glm::vec3{unit(rng), unit(rng), unit(rng)} * bounds.Size() * 0.3f;
      if (!slicer.Slice(m.mesh, {point, normal}, {}, upper, lower)) continue;
      ++cuts;
      ASSERT_EQ(CheckCut(m.mesh, {point, normal}, upper, lower), "") << m.name << ", cut " << i;
    }
    EXPECT_GT(cuts, 40) << m.name;
  }
}

// A face lying in the cutting plane belongs to the hull it faces away from, and neither cap is
// laid over it: no zero-thickness membrane, no doubled surface.
TEST(MeshSlicer, FacesInThePlaneBelongToTheHullTheyFaceAwayFrom) {
  struct Case {
    const char* name;
    Mesh mesh;
    SlicePlane plane;
    double upperVolume, lowerVolume;
    double upperInPlane, lowerInPlane;  // area of each hull's faces in the plane
  };
  Case cases[] = {
      // The notch face (y = 1, x 1..2) faces up: it stays with the lower part.
      {"L through its notch, normal up", testing::MakeLPrism(), {{0.5f, 1, 0}, {0, 1, 0}}, 1, 2, 1, 2},
      {"L through its notch, normal down", testing::MakeLPrism(), {{0.5f, 1, 0}, {0, -1, 0}}, 2, 1, 2, 1},
      // The hole's wall at x = 0.4 faces -x, into the hole.
      {"holed box along a hole wall, normal into the hole", testing::MakeHoledBox(), {{0.4f, 0, 0}, {-1, 0, 0}},
       2.16, 1.2, 1.2, 2.0},
      {"holed box along a hole wall, normal out of the hole", testing::MakeHoledBox(), {{0.4f, 0, 0}, {1, 0, 0}},
       1.2, 2.16, 2.0, 1.2},
      {"holed box along the far wall", testing::MakeHoledBox(), {{-0.4f, 0, 0}, {1, 0, 0}}, 2.16, 1.2, 1.2, 2.0},
      // A split cube cut along one of its grid lines: the section runs along mesh edges only.
      {"split cube along a grid line", testing::MakeSplitCube(4), {{0, 0, 0}, {0, 1, 0}}, 0.5, 0.5, 1, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cut cut = DoCut(c.mesh, c.plane.point, c.plane.normal);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(CheckCut(c.mesh, c.plane, cut.upper, cut.lower), "");
    EXPECT_NEAR(SignedVolume(cut.upper), c.upperVolume, 1e-5);
    EXPECT_NEAR(SignedVolume(cut.lower), c.lowerVolume, 1e-5);
    EXPECT_NEAR(testing::AreaInPlane(cut.upper, c.plane), c.upperInPlane, 1e-5);
    EXPECT_NEAR(testing::AreaInPlane(cut.lower, c.plane), c.lowerInPlane, 1e-5);
  }
}

// A plane exactly through a ring of vertices: the section follows the ring's own edges, and the cap
// covers the annulus once, with no triangle facing the wrong way.
TEST(MeshSlicer, PlanesThroughVertexRingsGiveCapsThatCoverTheSectionOnce) {
  const double pi = std::numbers::pi;
  auto polygonArea = [&](double radius, int sides) { return 0.5 * sides * radius * radius * std::sin(2 * pi / sides); };
  struct Case {
    const char* name;
    Mesh mesh;
    glm::vec3 normal;
    double area;
  };
  Case cases[] = {
      {"torus, normal up", MakeTorus(1.0f, 0.3f, 48, 24), {0, 1, 0}, polygonArea(1.3, 48) - polygonArea(0.7, 48)},
      {"torus, normal down", MakeTorus(1.0f, 0.3f, 48, 24), {0, -1, 0}, polygonArea(1.3, 48) - polygonArea(0.7, 48)},
      {"sphere equator", MakeUvSphere(1.0f, 32, 16), {0, 1, 0}, polygonArea(1.0, 32)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cut cut = DoCut(c.mesh, {0, 0, 0}, c.normal);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(CheckCut(c.mesh, {{0, 0, 0}, c.normal}, cut.upper, cut.lower), "");
    EXPECT_NEAR(CapArea(cut.upper), c.area, 1e-4);
    EXPECT_NEAR(CapArea(cut.lower), c.area, 1e-4);
  }
}

// A plane a hair's breadth off a vertex or a face cuts as if it went exactly through: no
// near-duplicate points, no slivers, no face just beside the plane also covered by the cap.
TEST(MeshSlicer, PlanesWithinTheToleranceOfVerticesSnapToThem) {
  struct Case {
    const char* name;
    Mesh mesh;
    SlicePlane plane;
    double upperInPlane;
  };
  const float offsets[] = {1e-8f, -1e-8f, 2e-6f, -2e-6f};
  for (float offset : offsets) {
    Case cases[] = {
        {"split cube beside a grid line", testing::MakeSplitCube(4), {{0, offset, 0}, {0, 1, 0}}, 1},
        {"split cube, oblique through a face vertex", testing::MakeSplitCube(4),
         {{0.5f + offset, 0.25f, 0}, {1, 0.3f, 0.2f}}, -1},
        {"welded cube through a corner and beside the diagonal", testing::MakeWeldedCube(),
         {{0.5f, 0.5f + offset, 0.5f}, {1, -1, 0}}, -1},
        {"L beside its notch", testing::MakeLPrism(), {{0.5f, 1 + offset, 0}, {0, 1, 0}}, 1},
        {"sphere beside a vertex", MakeUvSphere(1.0f, 16, 8),
         {MakeUvSphere(1.0f, 16, 8).positions[40] + glm::vec3(offset), {0.2f, 1, -0.4f}}, -1},
    };
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", offset " + std::to_string(offset));
      Cut cut = DoCut(c.mesh, c.plane.point, c.plane.normal);
      ASSERT_TRUE(cut.ok);
      EXPECT_EQ(CheckCut(c.mesh, c.plane, cut.upper, cut.lower), "");
      if (c.upperInPlane >= 0) {
        EXPECT_NEAR(testing::AreaInPlane(cut.upper, c.plane), c.upperInPlane, 1e-4);
      }
    }
  }
}

// Planes a little beyond the on-plane distance from a split cube's vertex, so that the section
// bends there by just more than the tolerance and runs on almost straight, its points straying
// from the line by their rounding. Moved away from the origin, and shrunk, as a game's pieces are.
// The cut must give caps that face out everywhere -- no triangle fanned from a point that the
// rounding put outside the section, none flat -- or be refused.
TEST(MeshSlicer, PlanesJustBeyondAVertexGiveCapsThatFaceOutOrAreRefused) {
  // Offsets as bytes the way the fuzz target reads them (each -1..1, times three).
  auto moved = [](int divisions, float scale, const uint8_t (&bytes)[3]) {
    Mesh mesh = testing::MakeSplitCube(divisions);
    auto unit = [](uint8_t b) { return (b / 255.0f) * 2.0f - 1.0f; };
    const glm::vec3 offset = glm::vec3{unit(bytes[0]), unit(bytes[1]), unit(bytes[2])} * 3.0f;
    for (auto& p : mesh.positions) p = p * scale + offset * scale;
    return mesh;
  };
  struct Case {
    const char* name;
    Mesh mesh;
    SlicePlane plane;
    bool mustCut;
  };
  const uint8_t far[3] = {0x78, 0xa0, 0xf4}, corner[3] = {0x04, 0x0a, 0x02},
                small[3] = {0x2b, 0x74, 0x00};
  const double polar = std::numbers::pi * 1.5 / 8;
  const glm::vec3 tilted(-std::sin(polar), std::cos(polar), std::sin(polar) * std::sin(std::numbers::pi));
  Case cases[] = {
      // A run straight through the bend: the sweep's triangle over it is flat, and its centroid
      // lay beyond the points put back on it.
      {"moved cube, run through the bend", moved(4, 1.0f, far),
       {{0.323536307f, 0.514707088f, 2.99117064f}, {0.615686297f, 0.0980392694f, -0.529411793f}}, true},
      {"cube moved to a far corner", moved(4, 1.0f, corner),
       {{-2.65587687f, -3.01470113f, -2.45293617f}, {0.788235307f, 0.694117665f, 0.725490212f}}, true},
      {"cube at the origin, bend by a face's edge", testing::MakeSplitCube(4),
       {{6.58880026e-07f, -0.249999985f, -0.500000119f}, {-1.0f, -0.019607842f, 0.152941227f}}, true},
      // Points a hair apart on a straight run: the short step between them points anywhere, and
      // every point that could close a triangle over it sees it turned round. Refusal is sound.
      // Through a vertex of a fine torus, tilted: the same bend beside a vertex, on a curved surface.
      {"100 x 50 torus through a vertex", MakeTorus(1.0f, 0.35f, 100, 50),
       {MakeTorus(1.0f, 0.35f, 100, 50).positions[3904], tilted}, true},
      {"shrunk cube, steps a hair long on a run", moved(3, 0.01f, small),
       {{-0.024882203f, 0.0022936021f, -0.0350005142f}, {0.294117689f, -1.0f, -1.0f}}, false},
  };
  MeshSlicer slicer;
  Mesh upper, lower;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ok = slicer.Slice(c.mesh, c.plane, {}, upper, lower);
    if (c.mustCut) {
      EXPECT_TRUE(ok);
    }
    if (ok) {
      EXPECT_EQ(CheckCut(c.mesh, c.plane, upper, lower), "");
    } else {
      EXPECT_TRUE(upper.positions.empty() && lower.positions.empty());
    }
  }
}

// The area of the plane's section through a closed mesh, from the triangles alone: each triangle
// that crosses the plane adds its crossing segment, turned the same way round by the triangle's
// winding, and the segments' shoelace sum is the section's area (holes subtract). A vertex within
// `onPlane` of the plane counts as on it, as the slicer has it, and a vertex on the plane counts as
// above it, which is the section of a plane lowered by a hair.
double SectionArea(const Mesh& mesh, const SlicePlane& plane, double onPlane) {
  const glm::dvec3 n = glm::normalize(glm::dvec3(plane.normal)), origin = plane.point;
  glm::dvec3 sum(0.0);
  for (const auto& list : mesh.submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      glm::dvec3 p[3];
      double d[3];
      for (int k = 0; k < 3; ++k) {
        p[k] = mesh.positions[list[t + k]];
        d[k] = glm::dot(p[k] - origin, n);
        if (std::abs(d[k]) <= onPlane) d[k] = 0.0;
      }
      glm::dvec3 crossing[2];
      int found = 0;
      bool firstLeavesAbove = false;
      for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        if ((d[a] >= 0) == (d[b] >= 0)) continue;
        if (found == 0) firstLeavesAbove = d[a] >= 0;
        crossing[found++] = p[a] + (p[b] - p[a]) * (d[a] / (d[a] - d[b]));
      }
      if (found != 2) continue;
      if (!firstLeavesAbove) std::swap(crossing[0], crossing[1]);
      sum += glm::cross(crossing[0] - origin, crossing[1] - origin);
    }
  }
  return 0.5 * std::abs(glm::dot(sum, n));
}

// Planes through the torus's own vertices, tilted over a grid of orientations: sections that run
// through vertices, along edges and close to tangent, where the loops touch or nearly touch and the
// cap's triangulation meets its hardest cases. The cap must lie in the plane (its vertices within
// the slicer's own tolerance), face out of each hull and cover the section exactly once: its area
// is the section's. The finest torus bends its sections by a hair beside the vertices.
struct Torus {
  int major, minor;
};

void CutTorusThroughItsVertices(std::initializer_list<Torus> sizes, int& cuts) {
  MeshSlicer slicer;
  Mesh upper, lower;
  for (const Torus& size : sizes) {
    const Mesh torus = MakeTorus(1.0f, 0.35f, size.major, size.minor);
    const glm::vec3 extent = torus.ComputeBounds().Size();
    const double onPlane = MeshSlicer::kOnPlane * std::max({extent.x, extent.y, extent.z});
    const size_t step = torus.positions.size() / 42;
    for (size_t v = 0; v < torus.positions.size(); v += step) {
      for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
          const double polar = std::numbers::pi * (i + 0.5) / 8, azimuth = 2 * std::numbers::pi * j / 8;
          const glm::vec3 normal(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                 std::sin(polar) * std::sin(azimuth));
          const SlicePlane plane{torus.positions[v], normal};
          if (!slicer.Slice(torus, plane, {}, upper, lower)) continue;
          ++cuts;
          SCOPED_TRACE(::testing::Message() << size.major << " x " << size.minor << " torus, vertex " << v
                                            << ", orientation " << i << " " << j);
          const glm::dvec3 unit = glm::normalize(glm::dvec3(normal));
          double farthest = 0;
          for (const Mesh* hull : {&upper, &lower}) {
            for (uint32_t k : hull->submeshes.back()) {
              const double d = glm::dot(glm::dvec3(hull->positions[k]) - glm::dvec3(plane.point), unit);
              farthest = std::max(farthest, std::abs(d));
            }
          }
          ASSERT_LE(farthest, onPlane);
          for (const Mesh* hull : {&upper, &lower}) {
            const auto& cap = hull->submeshes.back();
            const double out = hull == &upper ? -1.0 : 1.0;
            for (size_t t = 0; t + 2 < cap.size(); t += 3) {
              const glm::dvec3 a = hull->positions[cap[t]], b = hull->positions[cap[t + 1]], c = hull->positions[cap[t + 2]];
              ASSERT_GT(glm::dot(glm::cross(b - a, c - a), unit) * out, 0.0) << "cap triangle " << t / 3;
            }
          }
          const double section = SectionArea(torus, plane, onPlane);
          ASSERT_NEAR(CapArea(upper), section, 1e-4 * section);
          ASSERT_NEAR(CapArea(lower), section, 1e-4 * section);
        }
      }
    }
  }
}

TEST(MeshSlicer, CapsOfPlanesThroughTorusVerticesLieInThePlaneAndCoverTheSection) {
  int cuts = 0;
  CutTorusThroughItsVertices({{24, 12}, {32, 16}, {48, 24}}, cuts);
  EXPECT_GT(cuts, 8000);
}

// The same on a torus as fine as the benchmark's (its own test, for it takes the longest).
TEST(MeshSlicer, CapsOfPlanesThroughTheVerticesOfAFineTorusFaceOutAndCoverTheSection) {
  int cuts = 0;
  CutTorusThroughItsVertices({{100, 50}}, cuts);
  EXPECT_GT(cuts, 2600);
}

// The cap's uvs are undistorted in uv units: one scale for both axes, the cap as large as fits the
// region and centred in it.
TEST(MeshSlicer, CapUvsKeepTheCapsProportionsInTheRegion) {
  const Mesh slab = MakeBox({2, 1, 1});  // cut across z: a 2 x 1 section
  struct Case {
    const char* name;
    UvRegion region;
  };
  Case cases[] = {{"unit region", {{0, 0}, {1, 1}}},
                  {"wide region", {{0.5f, 0.25f}, {1.0f, 0.5f}}},
                  {"tall region", {{0.0f, 0.0f}, {0.25f, 1.0f}}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cut cut = DoCut(slab, {0, 0, 0}, {0, 0, 1}, c.region);
    ASSERT_TRUE(cut.ok);
    const Mesh& hull = cut.upper;
    std::vector<uint32_t> cap = hull.submeshes.back();
    std::sort(cap.begin(), cap.end());
    cap.erase(std::unique(cap.begin(), cap.end()), cap.end());
    ASSERT_GE(cap.size(), 4u);
    glm::vec2 lo = hull.uvs[cap[0]], hi = lo;
    for (uint32_t i : cap) {
      lo = glm::min(lo, hull.uvs[i]);
      hi = glm::max(hi, hull.uvs[i]);
    }
    // Distances in uv are distances on the cut times one factor, whatever the direction.
    const double factor = glm::length(hull.uvs[cap[1]] - hull.uvs[cap[0]]) /
                          glm::length(hull.positions[cap[1]] - hull.positions[cap[0]]);
    for (size_t a = 0; a < cap.size(); ++a) {
      for (size_t b = a + 1; b < cap.size(); ++b) {
        const double onCut = glm::length(hull.positions[cap[b]] - hull.positions[cap[a]]);
        EXPECT_NEAR(glm::length(hull.uvs[cap[b]] - hull.uvs[cap[a]]), onCut * factor, 1e-5);
      }
    }
    // Fits, touches the region along one axis, centred along both.
    const glm::vec2 size = c.region.max - c.region.min, used = hi - lo;
    EXPECT_LE(used.x, size.x + 1e-5f);
    EXPECT_LE(used.y, size.y + 1e-5f);
    EXPECT_NEAR(std::max(used.x / size.x, used.y / size.y), 1.0f, 1e-5f);
    const glm::vec2 centre = (lo + hi) * 0.5f, regionCentre = (c.region.min + c.region.max) * 0.5f;
    EXPECT_NEAR(centre.x, regionCentre.x, 1e-5f);
    EXPECT_NEAR(centre.y, regionCentre.y, 1e-5f);
  }
}

}  // namespace
}  // namespace velmora::engine
