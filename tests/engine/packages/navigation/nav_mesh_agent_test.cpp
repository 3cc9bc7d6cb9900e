#include "engine/packages/navigation/nav_mesh_agent.h"

#include <gtest/gtest.h>

#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/packages/navigation/register_navigation_types.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// A 20 x 20 m arena: a floor slab with its top at y = 0 and a navigation surface over it.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() : world_({.registerTypes = {&RegisterNavigationTypes}}) {
    GameObject& floor = world_.Create("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    surface_ = &world_.Create("Navigation").AddComponent<NavMeshSurface>();
    surface_->size = {20, 6, 20};
    surface_->agentRadius = 0.4f;
  }
  GameObject& Box(Vector3 position, Vector3 size) {
    GameObject& go = world_.Create("Box");
    go.transform().SetPosition(position);
    go.AddComponent<BoxCollider>().SetSize(size);
    return go;
  }
  NavMeshAgent& Agent(Vector3 position) {
    GameObject& go = world_.Create("Agent");
    go.transform().SetPosition(position);
    return go.AddComponent<NavMeshAgent>();
  }
  // Walks until the agent arrives (or gives up), checking each frame that it never stands on a
  // blocked cell.
  bool WalkUntilArrived(NavMeshAgent& agent, double seconds, bool& stayedFree) {
    stayedFree = true;
    for (double t = 0; t < seconds; t += 1.0 / 60.0) {
      world_.Step();
      const NavGrid& grid = surface_->grid();
      stayedFree = stayedFree && grid.IsWalkable(grid.CellAt(agent.transform().position()));
      if (agent.hasPath() && agent.remainingDistance() <= agent.stoppingDistance + 1e-3f)
        return true;
    }
    return false;
  }

  testing::TestWorld world_;
  NavMeshSurface* surface_;
};

TEST_F(NavigationTest, BakingKeepsAgentsAwayFromStaticCollidersButNotFromMovingOnes) {
  Box({0, 1, 0}, {2, 2, 2});
  GameObject& crate = Box({5, 0.5f, 5}, {1, 1, 1});
  crate.AddComponent<Rigidbody>();
  GameObject& trigger = Box({-5, 1, -5}, {2, 2, 2});
  trigger.GetComponent<BoxCollider>()->SetIsTrigger(true);
  surface_->Bake();
  const NavGrid& grid = surface_->grid();
  struct Case {
    Vector3 point;
    bool walkable;
  };
  const Case cases[] = {
      {{0, 0, 0}, false},      // under the box (its top is an island 2 m up, not this floor)
      {{1.2f, 0, 0}, false},   // within the agent radius of its side
      {{1.6f, 0, 0}, true},    // clear of it
      {{5, 0, 5}, true},       // the crate moves: it carves its own cut if it must
      {{-5, 0, -5}, true},     // triggers do not block
      {{10.5f, 0, 0}, false},  // off the floor
  };
  for (const Case& c : cases) {
    const NavCell cell = grid.CellAt(c.point);
    EXPECT_EQ(grid.IsWalkable(cell) && std::abs(grid.HeightOf(cell)) < 0.01f, c.walkable)
        << c.point.x << ", " << c.point.z;
  }
}

TEST_F(NavigationTest, AnAgentWalksAroundAnObstacleToItsDestination) {
  Box({0, 1, 0}, {1, 2, 12});  // a wall across the middle, open at both ends
  NavMeshAgent& agent = Agent({-5, 0, 0});
  agent.speed = 4.0f;
  world_.Step();
  ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
  EXPECT_TRUE(agent.hasPath()) << "the first destination is planned at once";
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
  EXPECT_GT(agent.remainingDistance(), 12.0f) << "around the wall, not through it";
  bool free = false;
  ASSERT_TRUE(WalkUntilArrived(agent, 10.0, free));
  EXPECT_TRUE(free);
  EXPECT_LT(glm::distance(agent.transform().position(), Vector3(5, 0, 0)), 0.01f);
  world_.Step();
  EXPECT_EQ(agent.velocity(), Vector3(0.0f));
}

TEST_F(NavigationTest, AnAgentReplansAroundACutThatAppearsInItsWay) {
  NavMeshAgent& agent = Agent({-6, 0, 0});
  world_.Step();
  agent.SetDestination({6, 0, 0});
  const float straight = agent.remainingDistance();
  EXPECT_NEAR(straight, 12.0f, 0.01f);

  GameObject& blade = world_.Create("Blade");
  blade.transform().SetPosition({0, 0, 0});
  auto& cut = blade.AddComponent<NavMeshCut>();
  cut.size = {1, 1, 8};  // a barrier 8 m long across the path
  bool free = false;
  ASSERT_TRUE(WalkUntilArrived(agent, 10.0, free));
  EXPECT_TRUE(free) << "never on a carved cell";
  EXPECT_LT(glm::distance(agent.transform().position(), Vector3(6, 0, 0)), 0.01f);

  // Disabling the cut gives the cells back.
  const NavCell under = surface_->grid().CellAt({0, 0, 0});
  EXPECT_FALSE(surface_->grid().IsWalkable(under));
  cut.SetEnabled(false);
  EXPECT_TRUE(surface_->grid().IsWalkable(under));
}

TEST_F(NavigationTest, AMovingCutCarvesItsNewFootprintAndReleasesTheOld) {
  GameObject& blade = world_.Create("Blade");
  auto& cut = blade.AddComponent<NavMeshCut>();
  cut.shape = NavCutShape::Circle;
  cut.size = {1, 1, 1};
  world_.Step();
  const NavGrid& grid = surface_->grid();
  EXPECT_FALSE(grid.IsWalkable(grid.CellAt({0, 0, 0})));
  blade.transform().SetPosition({0.05f, 0, 0});  // below the move threshold: no re-carve
  const std::uint64_t version = grid.version();
  world_.Step();
  EXPECT_EQ(grid.version(), version);
  blade.transform().SetPosition({5, 0, 0});
  world_.Step();
  EXPECT_TRUE(grid.IsWalkable(grid.CellAt({0, 0, 0})));
  EXPECT_FALSE(grid.IsWalkable(grid.CellAt({5, 0, 0})));
  Object::Destroy(blade);
  world_.Step();
  EXPECT_TRUE(grid.IsWalkable(grid.CellAt({5, 0, 0})));
}

TEST_F(NavigationTest, CutsAndAgentsEnabledBeforeTheSceneIsCompleteWaitForTheBake) {
  // As in a scene file: the cut and the agent come before the obstacle that is listed after them.
  GameObject& blade = world_.Create("Blade");
  blade.transform().SetPosition({-3, 0, 3});
  blade.AddComponent<NavMeshCut>();
  NavMeshAgent& agent = Agent({-5, 0, 0});
  EXPECT_TRUE(agent.SetDestination({5, 0, 0}));
  EXPECT_TRUE(agent.pathPending());
  EXPECT_FALSE(surface_->isBaked());
  Box({0, 1, 0}, {1, 2, 12});
  world_.Step();
  const NavGrid& grid = surface_->grid();
  EXPECT_FALSE(grid.IsWalkable(grid.CellAt({0.6f, 0, 0}))) << "the late obstacle is baked";
  EXPECT_FALSE(grid.IsWalkable(grid.CellAt({-3, 0, 3}))) << "the early cut is carved";
  EXPECT_FALSE(agent.pathPending());
  EXPECT_GT(agent.remainingDistance(), 12.0f);
}

TEST_F(NavigationTest, StoppingDistanceAndScheduledReplanning) {
  NavMeshAgent& agent = Agent({-6, 0, -6});
  agent.stoppingDistance = 2.0f;
  agent.repathInterval = 0.25f;
  world_.Step();
  agent.SetDestination({6, 0, -6});
  agent.SetDestination({6, 0, 6});  // changes are planned on the agent's schedule
  EXPECT_TRUE(agent.pathPending());
  EXPECT_LT(glm::distance(agent.corners().back(), Vector3(6, 0, -6)), 1e-4f);
  agent.SearchPath();  // unless asked now
  EXPECT_FALSE(agent.pathPending());
  EXPECT_LT(glm::distance(agent.corners().back(), Vector3(6, 0, 6)), 1e-4f);
  bool free = false;
  ASSERT_TRUE(WalkUntilArrived(agent, 15.0, free));
  world_.StepSeconds(0.5);
  EXPECT_NEAR(glm::distance(agent.transform().position(), Vector3(6, 0, 6)), 2.0f, 0.05f);
  EXPECT_TRUE(agent.hasPath());
}

TEST(NavMeshAgent, WithoutASurfaceItStaysPut) {
  testing::TestWorld world({.registerTypes = {&RegisterNavigationTypes}});
  GameObject& go = world.Create("Follower");
  auto& agent = go.AddComponent<NavMeshAgent>();
  EXPECT_FALSE(agent.SetDestination({3, 0, 3}));
  world.StepSeconds(1.0);
  EXPECT_EQ(go.transform().position(), Vector3(0.0f));
  EXPECT_FALSE(agent.hasPath());
}

}  // namespace
}  // namespace velmora::engine
