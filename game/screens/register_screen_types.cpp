/*
 * Registers the screen component types in one call, from which the combat, progress, loader and
 * economy groups are reached as well. RegisterScreenTypes calls those four first and then opens an
 * assembly of its own, to which it adds the screen components under the names of their classes.
 */
#include "game/screens/register_screen_types.h"

#include "game/combat/register_combat_types.h"
#include "game/economy/register_economy_types.h"
#include "game/loader/register_loader_types.h"
#include "game/progress/register_progress_types.h"
#include "game/screens/daily_screen.h"
#include "game/screens/defeat_screen.h"
#include "game/screens/game_menu.h"
#include "game/screens/hearts_view.h"
#include "game/screens/hurt_flash.h"
#include "game/screens/level_row.h"
#include "game/screens/level_session.h"
#include "game/screens/pause_controller.h"
#include "game/screens/save_notice.h"
#include "game/screens/settings_binding.h"
#include "game/screens/settings_panel.h"
#include "game/screens/shop_row.h"
#include "game/screens/shop_screen.h"
#include "game/screens/victory_celebration.h"
#include "game/screens/victory_coins.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void RegisterScreenTypes(platform::TypeRegistry& registry) {
  RegisterCombatTypes(registry);
  RegisterProgressTypes(registry);
  RegisterLoaderTypes(registry);
  RegisterEconomyTypes(registry);
  auto screens = registry.BeginAssembly("velmora.game.screens");
  // BeginAssembly can come back empty; the screen types are then left out, while the four calls
  // above have already been made.
  if (!screens) return;
  // A new screen component needs a line here to join this assembly; the string is written out by
  // hand and does not follow a renamed class.
  screens->Type<HeartsView>("HeartsView");
  screens->Type<LevelSession>("LevelSession");
  screens->Type<DefeatScreen>("DefeatScreen");
  screens->Type<SaveNotice>("SaveNotice");
  screens->Type<PauseController>("PauseController");
  screens->Type<LevelRow>("LevelRow");
  screens->Type<GameMenu>("GameMenu");
  screens->Type<SettingsPanel>("SettingsPanel");
  screens->Type<SettingsBinding>("SettingsBinding");
  screens->Type<HurtFlash>("HurtFlash");
  screens->Type<VictoryCelebration>("VictoryCelebration");
  screens->Type<ShopRow>("ShopRow");
  screens->Type<ShopScreen>("ShopScreen");
  screens->Type<DailyScreen>("DailyScreen");
  screens->Type<VictoryCoins>("VictoryCoins");
}

}  // namespace velmora::game
