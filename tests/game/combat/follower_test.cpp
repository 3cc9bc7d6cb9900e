/*
 * Checks how a Follower steers its NavMeshAgent: towards the player while the player is unarmed or
 * fleeing is off, and to a point 3 m from the player while the player holds the blade. The fixture
 * builds the floor, the navigation surface, the blade and the player first, then each test adds
 * its follower. Tests advance the world and read the agent's destination, the follower's state and
 * its flee timer. Arming the player means giving the blade to its catcher.
 */
#include "game/combat/follower.h"

#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/time.h"
#include "tests/game/combat/combat_world.h"

namespace velmora::game {
namespace {

using engine::Vector3;

class FollowerTest : public ::testing::Test {
 protected:
  FollowerTest() {
    game.Floor();
    game.world.Create("Navigation").AddComponent<engine::NavMeshSurface>().size = {30, 4, 30};
    game.Joystick();
    blade = &game.Blade({-6, 0.3f, -6});
    player = game.MakePlayer({0, 0, 0});
  }
  // The object is inactive while the Follower's fields are set, so it wakes with its final options
  // and has already found the player when Make returns. `agent` then points at the agent of the
  // latest follower made.
  Follower& Make(Vector3 position, bool flee) {
    engine::GameObject& go = game.world.Create("Follower");
    go.transform().SetPosition(position);
    agent = &go.AddComponent<engine::NavMeshAgent>();
    go.SetActive(false);
    Follower& f = go.AddComponent<Follower>();
    f.autoFindPlayer = true;
    f.fleeWhenPlayerIsDangerous = flee;
    go.SetActive(true);
    return f;
  }
  static Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

  test::CombatWorld game;
  Slicer* blade = nullptr;
  test::GameWorld::Player player{};
  engine::NavMeshAgent* agent = nullptr;
};

TEST_F(FollowerTest, FollowsThePlayerWhileItsHandsAreEmpty) {
  Follower& f = Make({6, 0, 0}, /*flee=*/true);
  EXPECT_EQ(f.player(), player.character);
  game.world.Step(2);
  EXPECT_EQ(f.state(), FollowState::Follow);
  EXPECT_NEAR(glm::distance(agent->destination(), player.character->transform().position()), 0,
              1e-4);
  game.world.StepSeconds(1);
  EXPECT_LT(glm::distance(Flat(f.transform().position()), Vector3(0)), 5.0f);  // it came closer
}

TEST_F(FollowerTest, KeepsThreeMetresAwayWhileThePlayerHoldsTheBladeUpdatingEveryHalfSecond) {
  // The start is about 6.1 m from the player, so the flee point lies between the two and the
  // follower has to walk in to reach it.
  Follower& f = Make({6, 0, 1}, /*flee=*/true);
  game.world.Step(2);
  test::GameWorld::Give(*blade, *player.catcher);
  ASSERT_TRUE(player.character->IsHoldingSlicer());

  std::vector<double> updates;
  float lastTimer = f.fleeTimer();
  Vector3 lastDestination = agent->destination();
  while (engine::Time::time() < 3.0) {
    // Taken before the step because the destination is chosen from where the follower stood then.
    const Vector3 followerBefore = f.transform().position();
    game.world.Step();
    // The timer runs down between updates, so a rise means it was reloaded and a new destination
    // was chosen in this step.
    if (f.fleeTimer() > lastTimer) {
      updates.push_back(engine::Time::time());
      const Vector3 p = player.character->transform().position();
      const Vector3 d = agent->destination();
      EXPECT_NEAR(glm::length(Flat(d - p)), 3.0f, 1e-3);
      EXPECT_NEAR(d.y, p.y, 1e-4);
      // On the follower's side of the player.
      EXPECT_GT(glm::dot(Flat(d - p), Flat(followerBefore - p)), 0);
      lastDestination = d;
    } else {
      EXPECT_EQ(agent->destination(), lastDestination);  // no change between updates
    }
    lastTimer = f.fleeTimer();
  }
  ASSERT_GE(updates.size(), 4u);
  // Updates fall on whole frames, so a gap may differ from 0.5 s by one frame.
  for (std::size_t i = 1; i < updates.size(); ++i)
    EXPECT_NEAR(updates[i] - updates[i - 1], 0.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(f.state(), FollowState::Flee);
  // It walked out to the flee distance.
  EXPECT_NEAR(glm::length(Flat(f.transform().position())), 3.0f, 0.3f);
}

TEST_F(FollowerTest, WithoutTheFleeOptionItFollowsEvenAnArmedPlayer) {
  Follower& f = Make({6, 0, 0}, /*flee=*/false);
  game.world.Step();
  test::GameWorld::Give(*blade, *player.catcher);
  game.world.StepSeconds(2);
  EXPECT_EQ(f.state(), FollowState::Follow);
  EXPECT_NEAR(glm::distance(agent->destination(), player.character->transform().position()), 0,
              1e-4);
  // The timer is untouched, which shows that the flee branch was not entered.
  EXPECT_FLOAT_EQ(f.fleeTimer(), 0.0f);
}

TEST_F(FollowerTest, WithoutAnAgentOrAPlayerItStandsStill) {
  engine::GameObject& go = game.world.Create("Statue");
  go.transform().SetPosition({4, 0, 4});
  Follower& lonely = go.AddComponent<Follower>();  // no agent, no player looked for
  game.world.StepSeconds(1);
  EXPECT_EQ(lonely.player(), nullptr);
  EXPECT_EQ(go.transform().position(), Vector3(4, 0, 4));
}

}  // namespace
}  // namespace velmora::game
