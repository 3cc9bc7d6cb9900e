/*
 * Fills one type registry by calling each library's registration function in turn. Engine types go
 * in first, then core and analytics, then the game's own. Nothing sorts the calls, so their order
 * here is the registration order, and a new library's call belongs after those of the libraries it
 * depends on.
 */
#include "app/types/register_all_types.h"

#include "analytics/register_types.h"
#include "core/core_types.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/physics/register_physics_types.h"
#include "engine/register_types.h"
#include "engine/render/register_render_types.h"
#include "engine/ui/register_ui_types.h"
#include "game/combat/register_combat_types.h"
#include "game/loader/register_loader_types.h"
#include "game/screens/register_screen_types.h"

namespace velmora::app {

void RegisterAllTypes(platform::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  engine::RegisterPhysicsTypes(registry);
  engine::RegisterRenderTypes(registry);
  engine::RegisterJoystickTypes(registry);
  engine::RegisterUiTypes(registry);
  RegisterCoreTypes(registry);
  RegisterAnalyticsTypes(registry);
  game::RegisterLoaderTypes(registry);  // the game, its packages and the loader scene
  game::RegisterCombatTypes(registry);
  game::RegisterScreenTypes(registry);  // hearts, pause, menu, settings, results
}

}  // namespace velmora::app
