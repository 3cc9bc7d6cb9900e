/*
 * Turns upgrade levels into changed fields on the loaded scene's components. Start fetches the
 * running economy, compares the active challenge's build index with the scene's, and hands the
 * result to Apply. Apply folds the challenge's twist into the upgrade factors before writing them,
 * then shifts targets and bumpers if there is a challenge. The writes build on the values they
 * find, so a second pass would compound them; applied_ prevents that.
 */
#include "game/economy/upgrade_effects.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/bumper.h"
#include "game/combat/player_health.h"
#include "game/economy/game_economy.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {

// The first two multiply the upgrade's own factor: a blade factor of 1.2 becomes 0.84. The last
// scales the level's combo window, so 1 s becomes 0.5 s.
constexpr float kSmallBlade = 0.7f;
constexpr float kStrongArm = 1.3f;
constexpr float kShortCombos = 0.5f;

// Shifts the object on the floor axes and keeps its height.
void Move(engine::Transform& t, const DailyChallenge& daily, int32_t index, float reach) {
  float dx = 0, dz = 0;
  daily.Offset(index, reach, dx, dz);
  engine::Vector3 p = t.position();
  t.SetPosition(engine::Vector3(p.x + dx, p.y, p.z + dz));
}

}  // namespace

void UpgradeEffects::Start() {
  GameEconomy* economy = GameEconomy::Running();
  if (!economy) return;
  // A copy, so the pointer given to Apply stays valid whatever happens to the economy's own value.
  const std::optional<DailyChallenge> daily = economy->activeDaily();
  const bool isDaily =
      daily && daily->buildIndex == engine::SceneManager::GetActiveScene().buildIndex();
  // Another level was chosen: the challenge was left (TRY AGAIN reloads the same level and
  // keeps it).
  if (daily && !isDaily) economy->SetActiveDaily(std::nullopt);
  Apply(*economy, isDaily ? &*daily : nullptr);
}

void UpgradeEffects::Apply(const GameEconomy& economy, const DailyChallenge* daily) {
  if (applied_) return;
  applied_ = true;
  dailyApplied_ = daily != nullptr;
  float bladeScale = static_cast<float>(economy.Factor(UpgradeIds::BLADE_SIZE));
  float throwFactor = static_cast<float>(economy.Factor(UpgradeIds::THROW_STRENGTH));
  const float returnFactor = static_cast<float>(economy.Factor(UpgradeIds::RETURN_SPEED));
  int32_t hearts = economy.ExtraHearts();
  bool lastHeart = false;
  if (daily) {
    switch (daily->twist) {
      case DailyTwist::SmallBlade:
        bladeScale *= kSmallBlade;
        break;
      case DailyTwist::StrongArm:
        throwFactor *= kStrongArm;
        break;
      case DailyTwist::LastHeart:
        lastHeart = true;
        break;
      case DailyTwist::ShortCombos:
        if (Gameloop* loop = engine::FindObjectOfType<Gameloop>())
          loop->maxComboInterval *= kShortCombos;
        break;
    }
  }
  for (Slicer* blade : engine::FindObjectsOfType<Slicer>(true)) {
    engine::Transform& t = blade->transform();
    t.SetLocalScale(t.localScale() * bladeScale);
    blade->moveBackSpeed *= returnFactor;
  }
  if (NonPhysicsCharacter* player = engine::FindObjectOfType<NonPhysicsCharacter>()) {
    if (SliceThrower* thrower = player->thrower.Get()) thrower->maxThrowForce *= throwFactor;
  }
  if (PlayerHealth* health = engine::FindObjectOfType<PlayerHealth>()) {
    // LastHeart overrides bought hearts: 3 in the level plus 2 bought gives 5, but 1 under the
    // twist. Current health follows the new maximum, so the player starts full.
    if (lastHeart) {
      health->maxHealth = 1;
    } else {
      health->maxHealth += hearts;
    }
    health->currentHealth = health->maxHealth;
  }
  if (!daily) return;
  // One index runs through both loops: after 4 targets, the first bumper gets index 4.
  int32_t index = 0;
  if (Gameloop* loop = engine::FindObjectOfType<Gameloop>()) {
    for (const engine::Handle<Sliceable>& target : loop->targets()) {
      if (Sliceable* s = target.Get()) Move(s->transform(), *daily, index, dailyReach);
      // Counted even for an empty handle, so later objects keep their offsets.
      ++index;
    }
  }
  for (Bumper* bumper : engine::FindObjectsOfType<Bumper>()) {
    Move(bumper->transform(), *daily, index++, dailyReach);
  }
}

void UpgradeEffects::Reflect(platform::TypeBuilder<UpgradeEffects>& t) {
  t.Base<engine::Behaviour>().Field("dailyReach", &UpgradeEffects::dailyReach);
}

}  // namespace velmora::game
