#include "engine/mesh/mesh.h"

#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

TEST(MeshPrimitives, AreClosedAndEncloseTheirVolume) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* name;
    Mesh mesh;
    double expectedVolume;
    double tolerance;  // polygonal approximations fall short of the smooth volume
  };
  Case cases[] = {
      {"box", MakeBox({1.0f, 2.0f, 3.0f}), 6.0, 1e-6},
      {"cylinder", MakeCylinder(0.5f, 2.0f, 64), pi * 0.25 * 2.0, 0.01},
      {"sphere", MakeUvSphere(1.0f, 64, 32), 4.0 / 3.0 * pi, 0.02},
      {"torus", MakeTorus(2.0f, 0.5f, 64, 32), 2.0 * pi * pi * 2.0 * 0.25, 0.02},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.mesh.IsValid());
    EXPECT_TRUE(IsWatertight(c.mesh));
    EXPECT_NEAR(SignedVolume(c.mesh), c.expectedVolume, c.expectedVolume * c.tolerance);
  }
}

TEST(MeshChecks, OpenOrBrokenMeshesAreDetected) {
  Mesh box = MakeBox({1, 1, 1});
  box.submeshes[0].resize(box.submeshes[0].size() - 3);  // one triangle missing: a hole
  EXPECT_FALSE(IsWatertight(box));

  Mesh flipped = MakeBox({1, 1, 1});
  std::swap(flipped.submeshes[0][0], flipped.submeshes[0][1]);  // one triangle wound backwards
  EXPECT_FALSE(IsWatertight(flipped));

  // Faults whose edge counts still balance: only a check of each directed edge and of the faces'
  // areas sees them.
  struct Case {
    const char* name;
    Mesh mesh;
  };
  std::vector<Case> cases;
  {
    // One triangle of the top split at the midpoint of its edge with the neighbouring face, the gap
    // closed by a flat triangle along that edge.
    Mesh m = MakeBox({1, 1, 1});
    auto& list = m.submeshes[0];
    const uint32_t a = list[24], b = list[25], c = list[26];  // the top face's first triangle
    const auto mid = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back((m.positions[a] + m.positions[b]) * 0.5f);
    m.normals.push_back(m.normals[a]);
    m.uvs.push_back(m.uvs[a]);
    list[25] = mid;  // (a, mid, c)
    list.insert(list.end(), {mid, b, c, a, b, mid});
    cases.push_back({"T-junction patched with a flat triangle", m});
  }
  {
    // A face and its mirror image added inside the box: a zero-thickness membrane on one of the
    // box's own edges.
    Mesh m = MakeBox({1, 1, 1});
    auto& list = m.submeshes[0];
    const uint32_t a = list[0], b = list[1];
    const auto far = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0.0f, 0.0f, 0.0f});
    m.normals.push_back({0, 0, 1});
    m.uvs.push_back({0, 0});
    list.insert(list.end(), {a, b, far, b, a, far});
    cases.push_back({"membrane on an edge", m});
  }
  {
    Mesh m = MakeBox({1, 1, 1});
    m.submeshes[0].insert(m.submeshes[0].end(), m.submeshes[0].begin(), m.submeshes[0].begin() + 3);
    const size_t n = m.submeshes[0].size();
    std::swap(m.submeshes[0][n - 1], m.submeshes[0][n - 2]);
    m.submeshes[0].insert(m.submeshes[0].end(), m.submeshes[0].begin(), m.submeshes[0].begin() + 3);
    cases.push_back({"a face doubled, and its reverse", m});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.mesh.IsValid());
    EXPECT_FALSE(IsWatertight(c.mesh));
  }

  Mesh bad = MakeBox({1, 1, 1});
  bad.submeshes[0].push_back(999);
  bad.submeshes[0].push_back(0);
  bad.submeshes[0].push_back(1);
  EXPECT_FALSE(bad.IsValid());
}

TEST(MeshBounds, CoverAllPositions) {
  Mesh box = MakeBox({2, 4, 6});
  Bounds b = box.ComputeBounds();
  EXPECT_EQ(b.min, glm::vec3(-1, -2, -3));
  EXPECT_EQ(b.max, glm::vec3(1, 2, 3));
  EXPECT_EQ(Mesh{}.ComputeBounds().Size(), glm::vec3(0));
}

}  // namespace
}  // namespace velmora::engine
