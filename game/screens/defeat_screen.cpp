/*
 * Shows the defeat screen a set delay after the level is lost and restarts the level on request.
 * Start hides the screen and subscribes to the scene's Gameloop; its LevelLost leads through
 * HandleLost to the delayed Show.
 */
#include "game/screens/defeat_screen.h"

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "game/gameloop.h"
#include "game/screens/restart_level.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void DefeatScreen::Start() {
  // Hidden here so that the screen may be left active in the scene while editing.
  if (screen) screen->SetActive(false);
  if (Gameloop* loop = engine::FindObjectOfType<Gameloop>()) {
    loop_ = loop;
    loop->LevelLost.Add(this, &DefeatScreen::HandleLost);
  }
}

void DefeatScreen::OnDestroy() {
  // The loop may be gone before this object, hence the check. If it still lives, the handler must
  // be removed, or LevelLost would call into a destroyed screen.
  if (Gameloop* loop = loop_.Get()) loop->LevelLost.Remove(this, &DefeatScreen::HandleLost);
}

void DefeatScreen::HandleLost() {
  // Show is requested by name, so this string has to change together with the method's name in
  // Reflect.
  Invoke("Show", showDelay);
}

void DefeatScreen::Show() {
  if (screen) screen->SetActive(true);
}

void DefeatScreen::Retry() {
  RestartLevel();
}

void DefeatScreen::Reflect(platform::TypeBuilder<DefeatScreen>& t) {
  t.Base<engine::Behaviour>()
      .Field("screen", &DefeatScreen::screen)
      .Field("showDelay", &DefeatScreen::showDelay)
      .Method("Retry", &DefeatScreen::Retry)
      .Method("Show", &DefeatScreen::Show);
}

}  // namespace velmora::game
