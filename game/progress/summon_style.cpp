/*
 * Ties each summon style to the name by which it is stored and written in content, so the
 * enumerators can be renumbered without changing those names.
 */
#include "game/progress/summon_style.h"

#include "platform/registry/type_registry.h"

namespace velmora::game {

void RegisterSummonStyle(platform::TypeRegistry& registry) {
  auto assembly = registry.BeginAssembly("velmora.game.summon_style");
  // A repeated call for the same registry ends here.
  if (!assembly) return;
  assembly->Enum<SummonStyle>("SummonStyle")
      .Member("Hold", SummonStyle::Hold)
      .Member("TapAndHold", SummonStyle::TapAndHold)
      .Member("DoubleTap", SummonStyle::DoubleTap)
      .Member("TapOrHold", SummonStyle::TapOrHold)
      .Member("Release", SummonStyle::Release);
}

}  // namespace velmora::game
