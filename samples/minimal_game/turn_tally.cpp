/*
 * Counts turns into the save block and registers the types the service is made of. AddTurn changes
 * the record and marks it dirty, Running finds the service through the Core, and the Reflect
 * methods name the fields the registry knows.
 */
#include "samples/minimal_game/turn_tally.h"

#include <cstdio>

#include "core/core.h"
#include "core/core_types.h"
#include "platform/registry/type_registry.h"

namespace velmora::minimal_game {

void TallySettings::Reflect(platform::TypeBuilder<TallySettings>& t) {
  t.Field("announceEvery", &TallySettings::announceEvery);
}

void TallyRecord::Reflect(platform::TypeBuilder<TallyRecord>& t) {
  t.Field("turns", &TallyRecord::turns);
}

void TurnTally::AddTurn() {
  // With no block loaded there is nothing to count into, so the turn is dropped.
  if (!state) return;
  ++state->turns;
  SetIsDirtySaveData(true);
  // The test for > 0 comes first because it also keeps a 0 out of the modulo. With 5, lines appear
  // at 5, 10, 15 and so on, counted over all runs.
  if (settings.announceEvery > 0 && state->turns % settings.announceEvery == 0)
    std::printf("turns: %lld\n", static_cast<long long>(state->turns));
}

TurnTally* TurnTally::Running() {
  Core* core = Core::Instance();
  // A Core that exists but is not yet initialized counts as not running, so callers must expect
  // null during start-up too.
  if (!core || !core->IsInitialized()) return nullptr;
  return Core::GetService<TurnTally>();
}

void TurnTally::Reflect(platform::TypeBuilder<TurnTally>& t) {
  t.Base<BaseVelmoraService<TallySettings, TallyRecord>>();
}

void RegisterTurnTally(platform::TypeRegistry& registry) {
  auto tally = registry.BeginAssembly("velmora.minimal_game.tally");
  if (!tally) return;
  tally->Type<TallySettings>("TallySettings");
  // The block's XML form names the record's type.
  tally->Type<TallyRecord>("TallyRecord");
  RegisterBaseVelmoraService<TallySettings>(*tally, registry, "BaseVelmoraService<TallySettings>");
  RegisterBaseVelmoraService<TallySettings, TallyRecord>(
      *tally, registry, "BaseVelmoraService<TallySettings,TallyRecord>");
  tally->Type<TurnTally>("TurnTally");
}

}  // namespace velmora::minimal_game
