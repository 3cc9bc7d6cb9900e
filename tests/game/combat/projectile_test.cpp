/*
 * Checks a projectile's flight and end, then the launcher that fires it. Shot builds a projectile
 * that stays put until Initialize gives it a target and a velocity; the tests then step the world
 * and compare velocity, distance and lifetime with values worked out by hand. LauncherTest builds
 * on the same fixture, using one idle shot as the prefab and a CombatLimiter whose active value
 * reveals when an attack starts. Handles tell whether a shot still exists after a step.
 */
#include "game/combat/projectile.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/packages/animator/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/time.h"
#include "game/combat/combatant.h"
#include "game/combat/projectile_launcher.h"
#include "tests/game/combat/combat_world.h"

namespace velmora::game {

namespace {

using engine::Vector3;
// One frame of 60 per second, the tolerance for events that can only be seen at frame ends.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWallLayer = 11;
constexpr int kOtherLayer = 12;

class ProjectileTest : public ::testing::Test {
 protected:
  // A shot at `position` with a small trigger sphere and a body without gravity; fields are set
  // by `setup` before it wakes, as a template would have them.
  template <class F>
  Projectile& Shot(Vector3 position, F setup) {
    engine::GameObject& go = game.world.Create("Bullet");
    go.transform().SetPosition(position);
    go.SetActive(false);
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    auto& sensor = go.AddComponent<engine::SphereCollider>();
    sensor.SetRadius(0.1f);
    sensor.SetIsTrigger(true);
    auto& p = go.AddComponent<Projectile>();
    ProjectileTestAccess(p).Body() = &body;
    ProjectileTestAccess(p).Hit() = &test::MakeFeedback(game.world, "hit");
    // With no random offset the aim is exact. `setup` runs after these defaults, so a test can
    // override any of them.
    p.maxOffset = 0;
    p.targetLayer = engine::LayerMask(1u << kWallLayer);
    setup(p);
    go.SetActive(true);
    return p;
  }
  Projectile& Shot(Vector3 position) {
    return Shot(position, [](Projectile&) {});
  }
  // A bare transform without a collider: shots can aim at it, but neither a ray nor a contact can
  // end them there.
  engine::Transform& Mark(Vector3 position) {
    engine::GameObject& go = game.world.Create("Target");
    go.transform().SetPosition(position);
    return go.transform();
  }
  // The box is 0.5 m thick, so a wall centred at z = 3 has its near face at z = 2.75.
  engine::GameObject& Wall(Vector3 position, int layer) {
    engine::GameObject& go = game.world.Create("Wall");
    go.SetLayer(layer);
    go.transform().SetPosition(position);
    go.AddComponent<engine::BoxCollider>().SetSize({4, 4, 0.5f});
    return go;
  }
  static Vector3 Velocity(const Projectile& p) {
    return p.GetComponent<engine::Rigidbody>()->velocity();
  }

  test::CombatWorld game;
  test::FeedbackLog feedback;
};

TEST_F(ProjectileTest, TheHomingOffsetIsOneDrawOnTheDiagonal) {
  for (int i = 0; i < 20; ++i) {
    Projectile& p = Shot({0, 0, 0}, [](Projectile& s) { s.maxOffset = 0.5f; });
    // The offset is read before Initialize, so it is drawn when the shot wakes. Exact equality of
    // the three parts holds only if one random number serves them all.
    const Vector3 o = p.offset();
    EXPECT_EQ(o.x, o.y);
    EXPECT_EQ(o.y, o.z);
    EXPECT_LE(std::abs(o.x), 0.5f);
  }
}

TEST_F(ProjectileTest, LaunchesStraightAtTheAimPointWhateverItsSpawnRotation) {
  engine::Transform& target = Mark({3, 2, 10});
  Projectile& p = Shot({0, 1, 0}, [](Projectile& s) {
    s.targetOffset = {0, 1, 0};
    s.speed = 8;
  });
  // An arbitrary rotation, set after waking, proves that Initialize derives the direction from the
  // positions alone.
  p.transform().SetEulerAngles({70, 200, 30});
  p.Initialize(target);
  // The aim point is the target plus targetOffset, (3, 2, 10) + (0, 1, 0) = (3, 3, 10), seen from
  // the spawn point (0, 1, 0).
  const Vector3 aim = engine::Normalized(Vector3(3, 3, 10) - Vector3(0, 1, 0));
  EXPECT_NEAR(glm::distance(p.transform().forward(), aim), 0, 1e-5);
  EXPECT_NEAR(glm::distance(Velocity(p), aim * 8.0f), 0, 1e-4);

  // A straight shot keeps that velocity and counts the metres it covers.
  game.world.StepSeconds(0.5);
  EXPECT_NEAR(glm::distance(Velocity(p), aim * 8.0f), 0, 1e-3);
  // Counted before each physics step, so the latest step's movement is not in yet.
  const float step = 8 * engine::Time::fixedDeltaTime();
  EXPECT_NEAR(p.distanceTravelled() + step,
              glm::distance(p.transform().position(), Vector3(0, 1, 0)), 1e-3);
  EXPECT_NEAR(p.lastDistanceTravelled(), step, 1e-3);
}

TEST_F(ProjectileTest, HomingTurnsTowardsTheTargetAndSnapsWhenTheFactorReachesOne) {
  engine::Transform& target = Mark({0, 0, 10});
  Projectile& slow = Shot({0, 0, 0}, [](Projectile& s) {
    s.isHoming = true;
    s.homingSpeed = 5;
  });
  Projectile& snap = Shot({-3, 0, 0}, [](Projectile& s) {
    s.isHoming = true;
    s.homingSpeed = 50;
  });
  slow.Initialize(target);
  snap.Initialize(target);
  // Both shots were launched along their old lines, so any turn from here on comes from homing.
  target.SetPosition({6, 0, 8});  // the target steps aside after the launch
  game.world.StepFrame(0.02);     // one physics step
  const float dt = engine::Time::fixedDeltaTime();
  // The snapping shot flies straight at the target after a single step.
  const Vector3 toTarget = engine::Normalized(target.position() - snap.transform().position());
  // A dot product above 0.999 means less than about 2.6 degrees off.
  EXPECT_GT(glm::dot(engine::Normalized(Velocity(snap)), toTarget), 0.999f);
  // The slow one turned by the factor dt * homingSpeed of the way.
  const Vector3 start(0, 0, 5);
  const Vector3 desired = engine::Normalized(Vector3(6, 0, 8) - Vector3(0, 0, 0)) * 5.0f;
  // With a 0.02 s step the factor is 0.02 * 5 = 0.1. The desired velocity is (3, 0, 4), so the
  // blend from (0, 0, 5) gives (0.3, 0, 4.9). For the other shot 0.02 * 50 = 1, which replaces the
  // old direction entirely.
  const Vector3 expected = glm::mix(start, desired, dt * 5);
  EXPECT_NEAR(glm::distance(Velocity(slow), expected), 0, 0.05f);
  // Given time, it passes right by the moved target (no ray hit: the mark has no collider).
  engine::Handle<Projectile> slowHandle(slow);
  engine::Object::Destroy(snap.gameObject());
  float closest = 1e9f;
  // 180 frames are 3 s, or 15 m at 5 m/s, enough to pass a target 10 m away.
  for (int i = 0; i < 180 && slowHandle; ++i) {
    game.world.Step();
    closest = std::min(closest, glm::distance(slow.transform().position(), target.position()));
  }
  ASSERT_TRUE(slowHandle);
  EXPECT_LT(closest, 0.3f);
}

TEST_F(ProjectileTest, ADeactivatedTargetLeavesTheShotOnItsLastVelocity) {
  engine::Transform& target = Mark({0, 0, 30});
  Projectile& p = Shot({0, 0, 0}, [](Projectile& s) {
    s.isHoming = true;
    s.homingSpeed = 50;
  });
  p.Initialize(target);
  target.SetPosition({10, 0, 30});
  game.world.StepSeconds(0.1);
  const Vector3 before = Velocity(p);
  // The target jumps to the other side before it is switched off, so a shot still homing would
  // swerve clearly and fail the comparison.
  target.SetPosition({-10, 0, 30});
  target.gameObject().SetActive(false);
  game.world.StepSeconds(0.5);
  EXPECT_NEAR(glm::distance(Velocity(p), before), 0, 1e-4);
}

TEST_F(ProjectileTest, ExpiryTurnsHomingShotsForwardAndDownAndLeavesStraightOnesAlone) {
  // Behind and above the shots, so the forward and downward course after expiry cannot be mistaken
  // for homing.
  engine::Transform& target = Mark({-20, 5, -20});
  Projectile& homing = Shot({0, 0, 0}, [](Projectile& s) {
    s.isHoming = true;
    s.homingSpeed = 50;
    s.maxDistance = 1;
  });
  Projectile& straight = Shot({2, 0, 0}, [](Projectile& s) { s.maxDistance = 1; });
  homing.Initialize(target);
  straight.Initialize(target);
  const Vector3 launched = Velocity(straight);
  game.world.StepSeconds(0.5);  // 2.5 m at 5 m/s
  EXPECT_TRUE(homing.expired());
  EXPECT_TRUE(straight.expired());
  // The course uses world axes, not the shot's heading: at 5 m/s it is about (0, -0.498, 4.975).
  // Only the direction changes on expiry, not the speed.
  const Vector3 down = engine::Normalized(Vector3(0, -0.1f, 1)) * 5.0f;
  EXPECT_NEAR(glm::distance(Velocity(homing), down), 0, 1e-3);
  EXPECT_NEAR(glm::distance(homing.transform().forward(), engine::Normalized(down)), 0, 1e-2);
  EXPECT_NEAR(glm::distance(Velocity(straight), launched), 0, 1e-4);
}

TEST_F(ProjectileTest, ARayHitEndsTheShotSilentlyATriggerContactWithTheEffect) {
  // Straight at a wall on the target layer: the look-ahead ray ends it before it arrives.
  Wall({0, 0, 3}, kWallLayer);
  // This wall's layer is outside the targetLayer mask, so the look-ahead ray ignores it and the
  // shot flies on until its trigger touches the box.
  Wall({10, 0, 3}, kOtherLayer);
  engine::Transform& onTarget = Mark({0, 0, 10});
  engine::Transform& onOther = Mark({10, 0, 10});
  Projectile& rayHit = Shot({0, 0, 0});
  Projectile& contact = Shot({10, 0, 0});
  engine::Handle<Projectile> a(rayHit), b(contact);
  game.world.Step();
  rayHit.Initialize(onTarget);
  contact.Initialize(onOther);
  // -1 means not ended yet, so each time is recorded once, on the first frame its handle is empty.
  double endedA = -1, endedB = -1;
  for (int i = 0; i < 120 && (a || b); ++i) {
    game.world.Step();
    if (!a && endedA < 0) endedA = engine::Time::time();
    if (!b && endedB < 0) endedB = engine::Time::time();
  }
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  // Only the shot into the wall off the target layer reached it and played the hit effect.
  EXPECT_EQ(feedback.plays("hit"), 1);
  // The small margin also allows both shots to end in the same frame.
  EXPECT_LT(endedA, endedB + 1e-9);
}

// ---- The launcher ----

class LauncherTest : public ProjectileTest {
 protected:
  // A shot template out of the way; a player to aim at; a limiter that lets everything through
  // unless told otherwise.
  LauncherTest() {
    // Never initialized and without gravity, so it stays far below the scene and serves only as
    // the prefab to copy.
    bullet = &Shot({0, -50, 0});
    player = &game.world.Create("Player");
    player->SetTag("Player");
    player->transform().SetPosition({0, 0, 10});
  }
  // Gives the launcher no target: it finds the player itself when it wakes, which is why the
  // constructor creates the player first. `animator` is left pointing at the latest launcher's
  // model.
  ProjectileLauncher& Launcher(float fireRate, Vector3 position = {0, 0, 0}) {
    engine::GameObject& go = game.world.Create("Shooter");
    go.transform().SetPosition(position);
    engine::GameObject& muzzle = game.world.Create("Muzzle");
    muzzle.transform().SetParent(&go.transform(), false);
    muzzle.transform().SetLocalPosition({0, 1, 0.6f});
    muzzle.transform().SetLocalEulerAngles({-80, 45, 0});  // pointing anywhere but at the player
    engine::GameObject& model = game.world.Create("Model");
    model.transform().SetParent(&go.transform(), false);
    animator = &model.AddComponent<engine::Animator>();
    // The parameter must exist under the same name as shootAnimKey for the trigger to be readable
    // in the tests.
    animator->AddParameter("Shoot", engine::AnimatorParameterType::Trigger);
    go.SetActive(false);
    auto& combatant = go.AddComponent<Combatant>();
    auto& l = go.AddComponent<ProjectileLauncher>();
    l.projectilePrefab = bullet;
    l.fireRate = fireRate;
    l.origin = &muzzle.transform();
    l.shootAnimKey = "Shoot";
    l.fireFeedbacks = &test::MakeFeedback(game.world, "fire");
    l.combatant = &combatant;
    go.SetActive(true);
    return l;
  }
  int Shots() const {
    int n = 0;
    // Leaves out the prefab, which is itself a live Projectile in the world.
    for (auto* p : engine::FindObjectsOfType<Projectile>()) n += p != bullet;
    return n;
  }

  Projectile* bullet = nullptr;
  engine::GameObject* player = nullptr;
  engine::Animator* animator = nullptr;
};

TEST_F(LauncherTest, FirstShotStartsAfterOneIntervalAndSpawnsAfterTheWindUp) {
  CombatLimiter& limiter = game.Limiter(3, 2.0f, 2.0f, 0.0f, 0.0f);
  player->transform().SetPosition({4, 3, 4});
  ProjectileLauncher& launcher = Launcher(2.0f);
  const double created = engine::Time::time();
  double started = -1, spawned = -1;
  for (int i = 0; i < 60 && spawned < 0; ++i) {
    game.world.Step();
    // The active value rises when the attack starts, before any shot exists, so this frame
    // separates the start from the spawn.
    if (started < 0 && limiter.ActiveCombatValue() == 1) {
      started = engine::Time::time();
      EXPECT_TRUE(animator->GetTrigger("Shoot"));
      EXPECT_EQ(Shots(), 0);
      EXPECT_EQ(feedback.plays("fire"), 0);
    }
    if (Shots() > 0) spawned = engine::Time::time();
  }
  // A rate of 2 per second gives an interval of 0.5 s; the wind-up then adds 0.2 s before the shot
  // appears.
  EXPECT_NEAR(started - created, 0.5, kFrame + 1e-4);
  EXPECT_NEAR(spawned - started, 0.2, kFrame + 1e-4);
  EXPECT_EQ(feedback.plays("fire"), 1);
  // The launcher turned about y only; the shot left the muzzle straight for the player.
  EXPECT_NEAR(launcher.transform().forward().y, 0, 1e-6);
  // The player stands at x = 4, z = 4, hence a yaw of 45 degrees. Its height of 3 affects the
  // shot's direction but must not tilt the launcher.
  EXPECT_NEAR(launcher.transform().eulerAngles().y, 45, 1e-2);
  Projectile* shot = nullptr;
  for (auto* p : engine::FindObjectsOfType<Projectile>())
    if (p != bullet) shot = p;
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->target(), &player->transform());
  const Vector3 muzzle = launcher.origin->position();
  const Vector3 v = Velocity(*shot);
  EXPECT_GT(glm::dot(engine::Normalized(v), engine::Normalized(Vector3(4, 3, 4) - muzzle)), 0.999f);
}

TEST_F(LauncherTest, ARefusedLauncherFiresOnTheFirstAllowedFrameWithAFullInterval) {
  CombatLimiter& limiter = game.Limiter(1, 1.0f, 1.0f, 0.0f, 0.0f);
  game.world.Step();
  // Fills the cap of 1, so the launcher is refused when its 0.5 s interval ends.
  limiter.RegisterCombatant(1);  // someone else attacks for 1 s
  ProjectileLauncher& launcher = Launcher(2.0f);
  game.world.StepSeconds(0.8);
  EXPECT_LT(launcher.fireTimer(), 0.0f);  // due, but refused
  EXPECT_EQ(limiter.ActiveCombatValue(), 1);
  std::uint64_t freed = 0, fired = 0;
  for (int i = 0; i < 60 && !fired; ++i) {
    // Comparing the value on both sides of each step dates the release and the new attack. If both
    // fell within one step the value would read 1 before and after, and `freed` would stay 0.
    const int before = limiter.ActiveCombatValue();
    game.world.Step();
    if (before == 1 && limiter.ActiveCombatValue() == 0) freed = engine::Time::frameCount();
    if (before == 0 && limiter.ActiveCombatValue() == 1) fired = engine::Time::frameCount();
  }
  ASSERT_NE(freed, 0u);
  EXPECT_EQ(fired, freed + 1);
  EXPECT_FLOAT_EQ(launcher.fireTimer(), 0.5f);  // the full interval, not the overdue remainder
}

TEST_F(LauncherTest, NoRateOrNoTargetMeansNoShot) {
  game.Limiter(3, 2.0f, 2.0f, 0.0f, 0.0f);
  ProjectileLauncher& never = Launcher(0.0f);
  ProjectileLauncher& blind = Launcher(2.0f, {5, 0, 0});
  // Cleared after waking, because the launcher has already found the player by then.
  blind.target.Reset();
  game.world.StepSeconds(3);
  EXPECT_EQ(Shots(), 0);
  EXPECT_FLOAT_EQ(blind.fireTimer(), 0.5f);  // without a target the timer waits
  // A rate of 0 gives an infinite interval, so the timer can never run out.
  EXPECT_TRUE(std::isinf(never.fireInterval()));
}

TEST_F(LauncherTest, DestroyingTheLauncherDuringTheWindUpCancelsTheShot) {
  CombatLimiter& limiter = game.Limiter(3, 2.0f, 2.0f, 0.0f, 0.0f);
  ProjectileLauncher& launcher = Launcher(2.0f);
  while (limiter.ActiveCombatValue() == 0) game.world.Step();
  // The attack has started but its 0.2 s wind-up is still running. The 0.5 s that follow would be
  // enough for the shot to appear if it were not cancelled.
  engine::Object::Destroy(launcher.gameObject());
  game.world.StepSeconds(0.5);
  EXPECT_EQ(Shots(), 0);
  EXPECT_EQ(limiter.ActiveCombatValue(), 1);  // the attack still counts for its cool-down
}

}  // namespace
}  // namespace velmora::game
