#include "game/combat/exploder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/combat/combat_world.h"

namespace velmora::game {
namespace {

using engine::Vector3;
constexpr int kTargetLayer = 11;
constexpr int kOtherLayer = 12;
const SliceImpactData kBlast{30, 0.5f, 4, 3};

class ExploderTest : public ::testing::Test {
 protected:
  Sliceable& Target(const std::string& name, Vector3 position, int hits = 1,
                    int layer = kTargetLayer) {
    Sliceable& s = game.Target(name, position, hits);
    s.gameObject().SetLayer(layer);
    s.slicedFeedbacks = &test::MakeFeedback(game.world, "cut " + name);
    return s;
  }
  Exploder& Barrel(const std::string& name, Vector3 position, float radius) {
    Sliceable& body = Target(name, position);
    engine::GameObject& go = body.gameObject();
    go.SetActive(false);
    auto& e = go.AddComponent<Exploder>();
    e.explodeRadius = radius;
    e.explodeFeedback = &test::MakeFeedback(game.world, "boom " + name);
    e.impactData = kBlast;
    e.sliceable = &body;
    e.targetLayer = engine::LayerMask(1u << kTargetLayer);
    go.SetActive(true);
    return e;
  }
  static void Cut(Sliceable& s) { s.Slice(s.transform().position(), {0, 1, 0}, kBlast); }

  test::CombatWorld game;
  test::FeedbackLog log;
};

TEST_F(ExploderTest, AChainOfTwoBarrelsGoesOffInOneCallAndEachOnlyOnce) {
  Exploder& a = Barrel("A", {0, 0.5f, 0}, 2.5f);
  Exploder& b = Barrel("B", {2, 0.5f, 0}, 2.5f);
  Sliceable& nearB = Target("T", {4, 0.5f, 0});                           // in B's reach only
  Sliceable& far = Target("Far", {8, 0.5f, 0});                           // in nobody's reach
  Sliceable& hidden = Target("Hidden", {1, 0.5f, 1.5f}, 1, kOtherLayer);  // not searched
  game.world.Step();

  engine::Handle<Exploder> aHandle(a);
  engine::Handle<Sliceable> nearHandle(nearB);
  Cut(*a.sliceable);
  // All inside the one cut: A's blast cut B, B's blast cut T (and reached A, which stays quiet).
  EXPECT_TRUE(a.exploded());
  EXPECT_TRUE(b.exploded());
  EXPECT_TRUE(nearB.isSliced());
  EXPECT_FALSE(far.isSliced());
  EXPECT_FALSE(hidden.isSliced());
  EXPECT_EQ(log.played, (std::vector<std::string>{"cut A", "boom A", "cut B", "boom B", "cut T"}));

  // Cutting a spent barrel again (or a later blast reaching it) sets nothing off.
  Cut(*a.sliceable);
  EXPECT_EQ(log.plays("boom A"), 1);
  game.world.Step();
  EXPECT_FALSE(aHandle);  // barrels and targets go at the end of the frame
  EXPECT_FALSE(nearHandle);
}

TEST_F(ExploderTest, AToughTargetLosesOneHitPerBlast) {
  Exploder& a = Barrel("A", {0, 0.5f, 0}, 3);
  Exploder& b = Barrel("B", {0, 0.5f, -1}, 3);
  Sliceable& crate = Target("Crate", {0, 0.5f, 2}, 3);  // within reach of both blasts
  ASSERT_NE(crate.rigidbody.Get(), nullptr);
  crate.rigidbody->SetIsKinematic(false);
  game.world.Step();
  Cut(*b.sliceable);
  EXPECT_TRUE(a.exploded());
  EXPECT_EQ(crate.hitsRemaining(), 1);  // two blasts, two hits of its three
  EXPECT_FALSE(crate.isSliced());
}

TEST_F(ExploderTest, ABarrelIsNotALevelTarget) {
  Exploder& barrel = Barrel("A", {0, 0.5f, 0}, 2);
  Sliceable& target = Target("T", {5, 0.5f, 0});
  engine::GameObject& level = game.world.Create("Gameloop");
  level.SetActive(false);
  Gameloop& loop = level.AddComponent<Gameloop>();
  level.SetActive(true);
  ASSERT_EQ(loop.targets().size(), 1u);
  EXPECT_EQ(loop.targets()[0].Get(), &target);
  (void)barrel;
}

}  // namespace
}  // namespace velmora::game
