// The player's health: what hurts it (shots, blades thrown by others), the grace after a hit, and
// the loss of the level at zero.

#include "game/combat/player_health.h"

#include <gtest/gtest.h>

#include "engine/time.h"
#include "tests/game/combat/combat_world.h"

namespace velmora::game {
namespace {

using engine::Vector3;

// Sets up a player with 3 points and 1 s of grace at the origin, plus a Gameloop whose LevelLost
// event is counted in `losses`. Damage arrives the way it does in play, through a projectile's
// contact or a blade reaching the catcher, rather than by calling TakeDamage.
class PlayerHealthTest : public ::testing::Test {
 protected:
  PlayerHealthTest() {
    game.Floor();
    blade = &game.Blade({0, 1, 3});
    game.Joystick();
    player = game.MakePlayer({0, 0, 0});
    engine::GameObject& go = player.character->gameObject();
    // The player is already awake, so it is switched off while PlayerHealth gets its fields and
    // catcher, and the component wakes with them set.
    go.SetActive(false);
    health = &go.AddComponent<PlayerHealth>();
    health->maxHealth = 3;
    health->graceTime = 1;
    health->catcher = player.catcher;
    go.SetActive(true);
    loop = &game.world.Create("Gameloop").AddComponent<Gameloop>();
    loop->LevelLost.Add([this] { ++losses; });
    game.world.Step();
  }

  // A straight shot flying at the player's middle from `distance` metres ahead.
  void Shoot(float distance = 4) {
    engine::GameObject& go = game.world.Create("Shot");
    go.transform().SetPosition({distance, 1, 0});
    go.SetActive(false);
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    auto& sensor = go.AddComponent<engine::SphereCollider>();
    sensor.SetRadius(0.2f);
    sensor.SetIsTrigger(true);
    auto& p = go.AddComponent<Projectile>();
    ProjectileTestAccess(p).Body() = &body;
    ProjectileTestAccess(p).Hit() = &test::MakeFeedback(game.world, "hit");
    // No random offset, and an aim point 1 m above the player's origin, the height of the spawn
    // point, give a level flight that cannot miss.
    p.maxOffset = 0;
    p.speed = 12;
    p.targetOffset = {0, 1, 0};
    go.SetActive(true);
    p.Initialize(player.character->transform());
    // The handle turns false once the shot is destroyed. At 12 m/s, 4 m take about 20 frames, so
    // 60 leave ample room; the check after the loop catches a shot that never arrived.
    engine::Handle<Projectile> shot(p);
    for (int i = 0; i < 60 && shot; ++i) game.world.Step();
    EXPECT_FALSE(shot) << "the shot reached the player";
  }
  void Wait(double seconds) { game.world.StepSeconds(seconds); }

  test::CombatWorld game;
  Slicer* blade = nullptr;
  test::GameWorld::Player player{};
  PlayerHealth* health = nullptr;
  Gameloop* loop = nullptr;
  int losses = 0;
};

TEST_F(PlayerHealthTest, ShotsHurtOncePerGraceTimeAndTheThirdHitLosesTheLevel) {
  int damageEvents = 0;
  health->DamageTaken.Add([&] { ++damageEvents; });
  Shoot();
  EXPECT_EQ(health->currentHealth, 2);
  Shoot(2);  // within the second of grace: no effect
  EXPECT_EQ(health->currentHealth, 2);
  EXPECT_EQ(damageEvents, 1);
  // Just over graceTime, so the next shot counts again.
  Wait(1.1);
  Shoot();
  EXPECT_EQ(health->currentHealth, 1);
  EXPECT_EQ(losses, 0);
  EXPECT_FALSE(Gameloop::GameEnded);

  Wait(1.1);
  Shoot();
  EXPECT_EQ(health->currentHealth, 0);
  EXPECT_FALSE(health->IsAlive());
  EXPECT_EQ(losses, 1);
  EXPECT_TRUE(loop->lost());
  EXPECT_TRUE(Gameloop::GameEnded);
  EXPECT_FALSE(player.character->enabled()) << "the player stops where it fell";

  Wait(1.1);
  Shoot();
  // Five shots arrive but three count: the second falls within the grace and the fifth comes after
  // the loss.
  EXPECT_EQ(damageEvents, 3) << "a lost level deals no more hits";
  EXPECT_EQ(losses, 1);
}

TEST_F(PlayerHealthTest, ALostLevelIsNeverWonAndAWonLevelIsNeverLost) {
  // Created before the level so that the level finds it as a target. It is the only one, so
  // cutting it would win if the defeat had not come first.
  Sliceable& last = game.Target("Last", {5, 1, 5});
  Gameloop& level = game.world.Create("Level").AddComponent<Gameloop>();
  int wins = 0;
  level.LevelWon.Add([&] { ++wins; });
  level.TriggerDefeat();
  last.Slice(last.transform().position(), {0, 1, 0}, blade->impactData);
  EXPECT_TRUE(level.lost());
  EXPECT_FALSE(level.won());
  EXPECT_EQ(wins, 0);

  Gameloop& other = game.world.Create("Other").AddComponent<Gameloop>();  // a fresh level
  other.TriggerVictory();
  other.TriggerDefeat();
  EXPECT_TRUE(other.won());
  EXPECT_FALSE(other.lost());
}

TEST_F(PlayerHealthTest, ABladeThrownByAnEnemyHurtsWhenCaughtInFlight) {
  engine::GameObject& enemy = game.world.Create("Enemy");
  enemy.transform().SetPosition({0, 0, 6});
  SliceThrower* enemyThrower = nullptr;
  SliceCatcher* enemyCatcher = nullptr;
  // Hands fills in both pointers, giving the enemy a thrower and a catcher of its own.
  game.Hands(enemy, enemyThrower, enemyCatcher);
  enemy.transform().SetEulerAngles({0, 180, 0});  // facing the player

  struct Case {
    const char* name;
    bool byEnemy;
    bool landsFirst;
    int health;
  } const cases[] = {
      {"the player's own throw comes back", false, false, 3},
      {"an enemy's throw that lay on the floor first", true, true, 3},
      {"an enemy's throw caught in flight", true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from full points, so its expected health shows that case's damage alone.
    health->currentHealth = 3;
    Wait(1.1);  // out of any grace
    SliceThrower& by = c.byEnemy ? *enemyThrower : *player.thrower;
    // The blade starts in the hands of whoever throws it, as in a real throw.
    test::GameWorld::Give(*blade, c.byEnemy ? *enemyCatcher : *player.catcher);
    if (c.landsFirst) {
      // Builds the throw by hand: the blade is released, sent downwards and credited to the
      // thrower just above the floor. The loop then waits for the landing to clear the thrower,
      // which is what makes the later catch harmless.
      blade->transform().SetParent(nullptr, true);
      blade->Launch({0, -3, 0});
      blade->SetThrower(&by);
      blade->transform().SetPosition({0, 0.6f, 3});
      engine::Handle<Slicer> b(*blade);
      for (int i = 0; i < 60 && blade->thrower(); ++i) game.world.Step();
      EXPECT_EQ(blade->thrower(), nullptr) << "the floor ends the throw";
    } else {
      by.ThrowSlicer(*blade, 0.5f);
      // No step runs between the throw and the catch below, so the blade is still in flight and
      // still credited to its thrower.
      EXPECT_EQ(blade->thrower(), &by);
    }
    test::GameWorld::Give(*blade, *player.catcher);
    EXPECT_EQ(health->currentHealth, c.health);
  }

  // The last heart taken by a blade loses the level as a shot's would.
  health->currentHealth = 1;
  // The last case of the table did hurt the player, so its grace must run out before this throw
  // can count.
  Wait(2.1);
  test::GameWorld::Give(*blade, *enemyCatcher);
  enemyThrower->ThrowSlicer(*blade, 0.5f);
  test::GameWorld::Give(*blade, *player.catcher);
  EXPECT_FALSE(health->IsAlive());
  EXPECT_EQ(losses, 1);
  EXPECT_TRUE(loop->lost());
}

}  // namespace
}  // namespace velmora::game
