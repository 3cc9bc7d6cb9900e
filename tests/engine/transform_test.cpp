#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// An independent reference: 3x3 rotation matrices in double precision, written out by hand.
using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;
constexpr double kPi = 3.14159265358979323846;

M3 Mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}
V3 Apply(const M3& m, const V3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}
M3 Rx(double deg) {
  double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
M3 Ry(double deg) {
  double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
M3 Rz(double deg) {
  double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// The engine's Euler order: z first, then x, then y.
M3 EulerMatrix(double x, double y, double z) {
  return Mul(Ry(y), Mul(Rx(x), Rz(z)));
}

void ExpectNear(Vector3 got, const V3& want, double tol = 1e-4) {
  EXPECT_NEAR(got.x, want[0], tol);
  EXPECT_NEAR(got.y, want[1], tol);
  EXPECT_NEAR(got.z, want[2], tol);
}

TEST(TransformMath, AxesFollowTheLeftHandedConvention) {
  ExpectNear(Euler(0, 90, 0) * axis::forward, {1, 0, 0});   // turning right about y
  ExpectNear(Euler(90, 0, 0) * axis::forward, {0, -1, 0});  // pitching down about x
  ExpectNear(Euler(0, 0, 90) * axis::right, {0, 1, 0});
  ExpectNear(LookRotation({1, 0, 0}) * axis::forward, {1, 0, 0});
  ExpectNear(LookRotation({0, 0, 1}) * axis::right, {1, 0, 0});
}

TEST(TransformMath, EulerMatchesExplicitMatricesOverAGrid) {
  const V3 probe{0.3, -1.2, 2.5};
  for (double x = -170; x <= 180; x += 35)
    for (double y = -180; y <= 180; y += 40)
      for (double z = -90; z <= 270; z += 45) {
        SCOPED_TRACE(::testing::Message() << x << " " << y << " " << z);
        Quaternion q = Euler(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        ExpectNear(q * Vector3(0.3f, -1.2f, 2.5f), Apply(EulerMatrix(x, y, z), probe));
        // Reading the angles back gives the same rotation (angles may differ by symmetry).
        Vector3 e = EulerAngles(q);
        for (float c : {e.x, e.y, e.z}) {
          EXPECT_GE(c, 0.0f);
          EXPECT_LT(c, 360.0f);
        }
        ExpectNear(Euler(e) * Vector3(0.3f, -1.2f, 2.5f), Apply(EulerMatrix(x, y, z), probe), 2e-3);
      }
  Vector3 e = EulerAngles(Euler(10, 20, 30));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(TransformMath, LookRotationTurnsForwardOntoTheDirectionWithUpAbove) {
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-2, 0.5f, 3}, {0, 1, 0}, {0, -1, 0}};
  for (Vector3 d : dirs) {
    SCOPED_TRACE(::testing::Message() << d.x << " " << d.y << " " << d.z);
    Quaternion q = LookRotation(d);
    Vector3 f = q * axis::forward, u = q * axis::up, r = q * axis::right;
    Vector3 n = glm::normalize(d);
    ExpectNear(f, {n.x, n.y, n.z});
    EXPECT_NEAR(glm::dot(u, f), 0, 1e-5);
    EXPECT_NEAR(glm::length(u), 1, 1e-5);
    if (std::abs(n.y) < 0.99f) {
      EXPECT_GT(u.y, 0);          // up as close to world up as it can be
      EXPECT_NEAR(r.y, 0, 1e-5);  // no roll
    }
    // Right is up x forward in a left-handed frame: (forward x up) points left.
    Vector3 c = glm::cross(u, f);
    ExpectNear(r, {c.x, c.y, c.z});
  }
  // Looking straight up or down pitches about x, as Euler(-90/90, 0, 0).
  ExpectNear(LookRotation({0, 1, 0}) * axis::up, {0, 0, -1});
  ExpectNear(LookRotation({0, -1, 0}) * axis::up, {0, 0, 1});
  EXPECT_EQ(LookRotation({0, 0, 0}), IdentityRotation());
}

TEST(TransformMath, VectorHelpers) {
  EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(0, 0, 1)), 90, 1e-4);
  EXPECT_NEAR(SignedAngle(axis::forward, axis::right, axis::up), 90, 1e-4);
  EXPECT_NEAR(SignedAngle(axis::right, axis::forward, axis::up), -90, 1e-4);
  EXPECT_EQ(Normalized(Vector3(0)), Vector3(0));
  EXPECT_EQ(ProjectOnPlane(Vector3(1, 2, 3), axis::up), Vector3(1, 0, 3));
  EXPECT_EQ(MoveTowards(Vector3(0), Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
  EXPECT_NEAR(Angle(Euler(0, 30, 0), Euler(0, 100, 0)), 70, 1e-3);
  ExpectNear(FromToRotation(axis::up, axis::right) * axis::up, {1, 0, 0});
  ExpectNear(FromToRotation(axis::up, -axis::up) * axis::up, {0, -1, 0});
  EXPECT_NEAR(DeltaAngle(350, 10), 20, 1e-4);
  EXPECT_NEAR(Repeat(-1, 360), 359, 1e-4);
}

class Hierarchy : public ::testing::Test {
 protected:
  testing::TestWorld world;
};

TEST_F(Hierarchy, WorldValuesComposeThroughParents) {
  GameObject& p = world.Create("Parent");
  GameObject& c = world.Create("Child");
  c.transform().SetParent(&p.transform());
  p.transform().SetLocalPosition({1, 2, 3});
  p.transform().SetLocalEulerAngles({10, 40, -20});
  p.transform().SetLocalScale({2, 3, 0.5f});
  c.transform().SetLocalPosition({-1, 0.5f, 4});
  c.transform().SetLocalEulerAngles({0, -60, 15});
  c.transform().SetLocalScale({1.5f, 1, 2});

  // world = P.pos + P.rot * (P.scale .* (C.pos + C.rot * (C.scale .* v)))
  auto reference = [](V3 v) {
    V3 s{v[0] * 1.5, v[1] * 1, v[2] * 2};
    V3 cr = Apply(EulerMatrix(0, -60, 15), s);
    V3 cl{cr[0] - 1, cr[1] + 0.5, cr[2] + 4};
    V3 ps{cl[0] * 2, cl[1] * 3, cl[2] * 0.5};
    V3 pr = Apply(EulerMatrix(10, 40, -20), ps);
    return V3{pr[0] + 1, pr[1] + 2, pr[2] + 3};
  };
  const V3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5, -2, 3}};
  for (const V3& v : points) {
    Vector3 local(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    Vector3 world = c.transform().TransformPoint(local);
    ExpectNear(world, reference(v));
    Vector3 back = c.transform().InverseTransformPoint(world);
    EXPECT_NEAR(glm::length(back - local), 0, 1e-4);
  }
  ExpectNear(c.transform().position(), reference({0, 0, 0}));
  ExpectNear(c.transform().forward(),
             Apply(Mul(EulerMatrix(10, 40, -20), EulerMatrix(0, -60, 15)), {0, 0, 1}));
  Vector3 d = c.transform().TransformDirection(axis::forward);
  EXPECT_NEAR(glm::length(d), 1, 1e-5);
}

TEST_F(Hierarchy, SetParentKeepsTheWorldPoseOrTheLocalValues) {
  GameObject& p = world.Create("Parent");
  p.transform().SetPosition({5, 0, 0});
  p.transform().SetRotation(Euler(0, 90, 0));
  GameObject& c = world.Create("Child");
  c.transform().SetPosition({1, 2, 3});
  c.transform().SetRotation(Euler(0, 45, 0));

  c.transform().SetParent(&p.transform(), true);
  ExpectNear(c.transform().position(), {1, 2, 3});
  EXPECT_NEAR(Angle(c.transform().rotation(), Euler(0, 45, 0)), 0, 1e-2);
  ExpectNear(c.transform().localPosition(), {-3, 2, -4});  // (1-5, 2, 3) turned back by -90 about y

  c.transform().SetParent(nullptr, false);
  ExpectNear(c.transform().position(), {-3, 2, -4});
  EXPECT_EQ(p.transform().childCount(), 0u);

  c.transform().SetParent(&p.transform(), false);
  c.transform().SetLocalPosition({0, 0, 1});
  ExpectNear(c.transform().position(), {6, 0, 0});
  // A parent inside its own subtree is a programmer error: it stops the program in every build
  // (a build without asserts refuses and logs it).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(p.transform().SetParent(&c.transform()), "own subtree");
  EXPECT_EQ(p.transform().parent(), nullptr);
}

TEST_F(Hierarchy, LookAtRotateAndTranslate) {
  Transform& t = world.Create().transform();
  t.SetPosition({1, 0, 1});
  t.LookAt(Vector3(1, 0, 5));
  ExpectNear(t.forward(), {0, 0, 1});
  t.LookAt(Vector3(4, 0, 1));
  ExpectNear(t.forward(), {1, 0, 0});
  t.Translate({0, 0, 2});  // along its own forward
  ExpectNear(t.position(), {3, 0, 1});
  t.Translate({0, 0, 2}, Space::World);
  ExpectNear(t.position(), {3, 0, 3});
  t.SetRotation(IdentityRotation());
  t.Rotate({0, 90, 0});
  ExpectNear(t.forward(), {1, 0, 0});
  t.Rotate(axis::right, 90, Space::World);  // world x: forward (1,0,0) stays
  ExpectNear(t.forward(), {1, 0, 0});
  ExpectNear(t.up(), {0, 0, 1});
}

// The stamp is what the physics sync and trails trust to skip unmoved objects: every way a world
// pose can change must move it on, for the object and everything below it, and reads must not.
TEST_F(Hierarchy, ThePoseStampMovesWithEveryChangeOfTheWorldPoseAndOnlyThen) {
  GameObject& grand = world.Create("Grand");
  GameObject& parent = world.Create("Parent");
  GameObject& child = world.Create("Child");
  GameObject& other = world.Create("Other");
  parent.transform().SetParent(&grand.transform());
  child.transform().SetParent(&parent.transform());
  Transform& t = child.transform();

  std::uint64_t last = t.poseStamp();
  (void)t.position();
  (void)t.rotation();
  (void)t.lossyScale();
  (void)t.localToWorldMatrix();
  EXPECT_EQ(t.poseStamp(), last) << "reading the pose changed the stamp";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"own local position", [&] { t.SetLocalPosition({1, 0, 0}); }},
      {"own local rotation", [&] { t.SetLocalEulerAngles({0, 30, 0}); }},
      {"own local scale", [&] { t.SetLocalScale({2, 2, 2}); }},
      {"own world position", [&] { t.SetPosition({0, 4, 0}); }},
      {"own world rotation", [&] { t.SetRotation(Euler({10, 0, 0})); }},
      {"parent position", [&] { parent.transform().SetLocalPosition({0, 0, 3}); }},
      {"grandparent rotation", [&] { grand.transform().SetLocalEulerAngles({0, 0, 45}); }},
      {"grandparent scale", [&] { grand.transform().SetLocalScale({1, 3, 1}); }},
      {"a new parent", [&] { t.SetParent(&other.transform()); }},
      {"the old parent moving back under", [&] { t.SetParent(&parent.transform(), false); }},
      {"a root again", [&] { t.SetParent(nullptr); }},
  };
  for (const Change& change : changes) {
    change.apply();
    EXPECT_GT(t.poseStamp(), last) << change.what;
    last = t.poseStamp();
  }
  // A sibling's or a stranger's change leaves it alone.
  other.transform().SetLocalPosition({5, 5, 5});
  parent.transform().SetLocalPosition({1, 1, 1});
  EXPECT_EQ(t.poseStamp(), last);
  // A copy is a new pose of its own, never one that matches the original's stamp.
  GameObject& copy = Instantiate(child);
  EXPECT_NE(copy.transform().poseStamp(), t.poseStamp());
}

}  // namespace
}  // namespace velmora::engine
