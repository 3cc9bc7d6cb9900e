#include "engine/mesh/mesh.h"

#include <numbers>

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
