/*
 * Fills a type registry in layers: big numbers, then the save record's types, then the rules,
 * service and components that use them. RegisterEconomyTypes calls RegisterEconomyRecords itself,
 * so one call brings in both groups, while code that needs just the record can stop at the smaller
 * one.
 */
#include "game/economy/register_economy_types.h"

#include "bignum/register_types.h"
#include "core/core_types.h"
#include "game/economy/coin_earner.h"
#include "game/economy/economy_record.h"
#include "game/economy/economy_rules.h"
#include "game/economy/game_economy.h"
#include "game/economy/upgrade_effects.h"
#include "game/progress/register_progress_types.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void RegisterEconomyRecords(platform::TypeRegistry& registry) {
  RegisterBignumTypes(registry);
  auto records = registry.BeginAssembly("velmora.game.economy.records");
  // An empty answer skips this group's types; the bignum types are registered by then.
  if (!records) return;
  records->Type<UpgradeLevel>("UpgradeLevel");
  records->Type<EconomyRecord>("GameEconomyRecord");
}

void RegisterEconomyTypes(platform::TypeRegistry& registry) {
  RegisterProgressTypes(registry);
  RegisterEconomyRecords(registry);
  auto economy = registry.BeginAssembly("velmora.game.economy");
  if (!economy) return;
  economy->Type<UpgradeRule>("UpgradeRule");
  economy->Type<CoinPack>("CoinPack");
  economy->Type<EconomyRules>("EconomyRules");
  RegisterBaseVelmoraService<EconomyRules>(*economy, registry, "BaseVelmoraService<EconomyRules>");
  // The record appears here under its registered name, GameEconomyRecord, not its C++ name.
  RegisterBaseVelmoraService<EconomyRules, EconomyRecord>(
      *economy, registry, "BaseVelmoraService<EconomyRules,GameEconomyRecord>");
  economy->Type<GameEconomy>("GameEconomy");
  economy->Type<UpgradeEffects>("UpgradeEffects");
  economy->Type<CoinEarner>("CoinEarner");
}

}  // namespace velmora::game
