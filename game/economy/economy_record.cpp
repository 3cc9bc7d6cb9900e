/*
 * Gives the save block its level lookup and the field names it is registered under. Upgrades form
 * a short list searched by id, where a missing entry means level 0.
 */
#include "game/economy/economy_record.h"

#include <algorithm>

#include "platform/registry/type_registry.h"

namespace velmora::game {

void UpgradeLevel::Reflect(platform::TypeBuilder<UpgradeLevel>& t) {
  t.Field("id", &UpgradeLevel::id).Field("level", &UpgradeLevel::level);
}

int32_t EconomyRecord::LevelOf(std::string_view id) const {
  auto it = std::find_if(upgrades.begin(), upgrades.end(),
                         [&](const UpgradeLevel& u) { return u.id == id; });
  // A negative stored level reads as 0, so callers can use the result in cost and effect formulas
  // directly.
  return it == upgrades.end() ? 0 : std::max(it->level, 0);
}

// Updates the existing entry or appends one, which keeps ids unique. The level is stored as given;
// clamping happens on reading.
void EconomyRecord::SetLevel(std::string_view id, int32_t level) {
  auto it = std::find_if(upgrades.begin(), upgrades.end(),
                         [&](const UpgradeLevel& u) { return u.id == id; });
  if (it == upgrades.end()) {
    upgrades.push_back(UpgradeLevel{.id = std::string(id), .level = level});
  } else {
    it->level = level;
  }
}

// The owner pointer is left out because Initialize sets it on each run and it is not player data.
void EconomyRecord::Reflect(platform::TypeBuilder<EconomyRecord>& t) {
  t.Field("coins", &EconomyRecord::coins)
      .Field("earnedTotal", &EconomyRecord::earnedTotal)
      .Field("upgrades", &EconomyRecord::upgrades)
      .Field("workshopStampTicks", &EconomyRecord::workshopStampTicks)
      .Field("lastTrustedDay", &EconomyRecord::lastTrustedDay)
      .Field("dailyCompletedDay", &EconomyRecord::dailyCompletedDay)
      .Field("dailyStreak", &EconomyRecord::dailyStreak)
      .Field("transactions", &EconomyRecord::transactions);
}

}  // namespace velmora::game
