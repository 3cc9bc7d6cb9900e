// The combat templates and the levels built from them, loaded from the shipped content.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/test_world.h"
#include "game/combat/combat_limiter.h"
#include "game/combat/exploder.h"
#include "game/combat/follower.h"
#include "game/combat/projectile.h"
#include "game/combat/projectile_launcher.h"
#include "game/combat/register_combat_types.h"
#include "game/screens/register_screen_types.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/sliceable.h"

namespace velmora::game {
namespace {

namespace fs = std::filesystem;

const char* const kLevels[] = {"scenes/combat_chain_reaction.json", "scenes/combat_crossfire.json",
                               "scenes/combat_keep_away.json"};

// A content root that shows the shipped content with a build list of the loader and the combat
// levels only, so that each level has a known build index (1, 2, 3).
class LevelContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / "content";
    // One folder per process: CTest runs every case of this suite as a process of its own, in parallel.
    root_ = fs::temp_directory_path() / ("velmora_combat_levels_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const char* entry : {"assets", "scenes", "templates", "physics_layers.json"})
      fs::create_symlink(shipped / entry, root_ / entry);
    std::ofstream build(root_ / "build.json");
    build << R"({"scenes": ["scenes/loader.json")";
    for (const char* level : kLevels) build << ", \"" << level << '"';
    build << "]}";
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  LevelContentTest() : world(Options()) {}
  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o;
    o.contentRoot = root_;
    o.registerTypes = {&RegisterScreenTypes};  // levels carry the screens too
    return o;
  }
  void Load(int buildIndex) {
    ASSERT_TRUE(world.LoadScene(buildIndex));
    Gameloop::GameEnded = false;
    world.Step();
  }
  void ExpectNoErrors() {
    for (const auto& line : world.log().lines())
      EXPECT_NE(line.type, engine::LogType::Error) << line.message;
  }

  static fs::path root_;
  engine::testing::TestWorld world;
};
fs::path LevelContentTest::root_;

TEST_F(LevelContentTest, EveryCombatTemplateAndLevelLoadsCleanly) {
  std::vector<std::string> files(std::begin(kLevels), std::end(kLevels));
  for (const auto& entry : fs::directory_iterator(root_ / "templates" / "combat"))
    files.push_back("templates/combat/" + entry.path().filename().string());
  ASSERT_GE(files.size(), 9u);
  for (const std::string& file : files)
    EXPECT_EQ(world.runtime().content().CheckFile(file), "") << file;
}

TEST_F(LevelContentTest, OneBarrelSetsOffTheChainThatClearsTheGroup) {
  Load(1);
  auto* loop = engine::FindObjectOfType<Gameloop>();
  ASSERT_NE(loop, nullptr);
  const std::size_t targets = loop->targets().size();
  std::vector<Exploder*> barrels = engine::FindObjectsOfType<Exploder>();
  ASSERT_EQ(barrels.size(), 5u);
  for (Exploder* b : barrels) EXPECT_FALSE(b->exploded());
  Exploder* first = nullptr;  // the barrel nearest the player
  for (Exploder* b : barrels)
    if (!first || b->transform().position().z < first->transform().position().z) first = b;
  const std::size_t bodiesBefore = engine::FindObjectsOfType<engine::Rigidbody>().size();
  first->sliceable->Slice(first->transform().position(), {0, 1, 0}, {});
  // Within the one call: every barrel went off and every target but the lone one is cut.
  for (Exploder* b : barrels) EXPECT_TRUE(b->exploded());
  EXPECT_EQ(loop->targets().size(), 1u);
  EXPECT_EQ(loop->targets()[0]->gameObject().name(), "Lone Target");
  EXPECT_EQ(loop->currentCombo(), static_cast<int>(targets) - 1);
  // Every blast really cut through what it reached: each cut left two pieces with bodies, and
  // only the lone target is still standing.
  world.Step();
  const std::size_t cuts = barrels.size() + targets - 1;
  EXPECT_GE(engine::FindObjectsOfType<engine::Rigidbody>().size(), bodiesBefore + 2 * cuts);
  ASSERT_EQ(engine::FindObjectsOfType<Sliceable>().size(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<Sliceable>()[0]->gameObject().name(), "Lone Target");
  world.Step(3);
  ExpectNoErrors();
}

TEST_F(LevelContentTest, TheLimiterKeepsTheShootersWithinItsCap) {
  Load(2);
  auto* limiter = engine::FindObjectOfType<CombatLimiter>();
  ASSERT_NE(limiter, nullptr);
  auto* player = engine::FindObjectOfType<NonPhysicsCharacter>();
  ASSERT_NE(player, nullptr);
  std::vector<ProjectileLauncher*> launchers = engine::FindObjectsOfType<ProjectileLauncher>();
  ASSERT_EQ(launchers.size(), 4u);
  for (auto* l : launchers) EXPECT_EQ(l->target.Get(), &player->transform());

  int most = 0;
  int spawned = 0;
  std::vector<std::int64_t> seen;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    world.Step();
    most = std::max(most, limiter->ActiveCombatValue());
    for (auto* p : engine::FindObjectsOfType<Projectile>()) {
      if (std::find(seen.begin(), seen.end(), p->instanceId()) != seen.end()) continue;
      seen.push_back(p->instanceId());
      ++spawned;
    }
  }
  EXPECT_EQ(most, limiter->maxActiveCombatValue);
  // Four shooters at their own rates would fire about 50 times in 20 s; the cap holds them to
  // two attacks per cool-down of at least 1.5 s.
  EXPECT_GE(spawned, 8);
  EXPECT_LE(spawned, 2 * 20 / 1.5 + 2);
  ExpectNoErrors();
}

TEST_F(LevelContentTest, FollowersComeCloserWhileThePlayerIsUnarmed) {
  Load(3);
  auto* player = engine::FindObjectOfType<NonPhysicsCharacter>();
  ASSERT_NE(player, nullptr);
  ASSERT_FALSE(player->IsHoldingSlicer());
  std::vector<Follower*> followers = engine::FindObjectsOfType<Follower>();
  ASSERT_EQ(followers.size(), 5u);
  auto flat = [](engine::Vector3 v) { return engine::Vector3(v.x, 0, v.z); };
  std::vector<float> before;
  for (Follower* f : followers) {
    EXPECT_EQ(f->player(), player);
    before.push_back(glm::length(flat(f->transform().position() - player->transform().position())));
  }
  world.StepSeconds(2);
  for (std::size_t i = 0; i < followers.size(); ++i) {
    const float now =
        glm::length(flat(followers[i]->transform().position() - player->transform().position()));
    EXPECT_LT(now, before[i] - 1.0f) << followers[i]->gameObject().name();
  }
  ExpectNoErrors();
}

}  // namespace
}  // namespace velmora::game
