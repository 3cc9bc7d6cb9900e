/*
 * Registers the type sets the loader scene builds on, then the loader's own types in an assembly
 * of their own.
 */
#include "game/loader/register_loader_types.h"

#include "analytics/register_types.h"
#include "core/core_types.h"
#include "game/economy/register_economy_types.h"
#include "game/loader/game_loader.h"
#include "game/loader/text_link_opener.h"
#include "game/loader/user_consent_popup.h"
#include "game/register_game_types.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void RegisterLoaderTypes(platform::TypeRegistry& registry) {
  RegisterGameTypes(registry);
  RegisterCoreTypes(registry);
  RegisterAnalyticsTypes(registry);
  RegisterEconomyTypes(registry);  // the Core asset lists the game's own services
  auto loader = registry.BeginAssembly("velmora.game.loader");
  // The four calls above have already run by this point, so a repeated call relies on each of them
  // tolerating repetition too.
  if (!loader) return;
  loader->Type<GameLoader>("GameLoader");
  loader->Type<UserConsentPopup>("UserConsentPopup");
  loader->Type<TextLinkOpener>("TextLinkOpener");
}

}  // namespace velmora::game
