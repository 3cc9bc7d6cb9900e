/*
 * Polls the game-ended flag every frame and, once it is set, deactivates the listed objects.
 */
#include "game/hide_at_victory.h"

#include "engine/game_object.h"
#include "game/gameloop.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void HideAtVictory::Update() {
  if (!Gameloop::GameEnded) return;
  for (const auto& object : objects)
    if (engine::GameObject* go = object.Get()) go->SetActive(false);
  // Ends the polling, so objects activated again later are not hidden again.
  SetEnabled(false);
}

void HideAtVictory::Reflect(platform::TypeBuilder<HideAtVictory>& t) {
  t.Base<engine::Behaviour>().Field("objects", &HideAtVictory::objects);
}

}  // namespace velmora::game
