/*
 * Freezes and frees the level for the pause overlay and the menu. Button, key, focus and platform
 * pauses lead to PauseFrom, which holds the level, shows the goals and the overlay and informs the
 * Core; OpenMenu holds it without that step. Resume takes down both screens, releases the hold and
 * informs the Core if a pause was noted. held_ and suspended_ carry the state from Hold to
 * Release.
 */
#include "game/screens/pause_controller.h"

#include "core/core.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/key_input.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "game/combat/thrower.h"
#include "game/double_tap_detector.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/progress/level_goals.h"
#include "game/screens/game_menu.h"
#include "game/screens/level_session.h"
#include "game/screens/restart_level.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {

// Switches off the enabled components of type T and notes them in off; one already disabled is
// left out, so Release will not turn it on.
template <class T>
void SwitchOff(std::vector<engine::Handle<engine::Behaviour>>& off) {
  for (T* b : engine::FindObjectsOfType<T>()) {
    if (!b->enabled()) continue;
    b->SetEnabled(false);
    off.emplace_back(b);
  }
}

}  // namespace

void PauseController::Awake() {
  if (overlay) overlay->SetActive(false);
  engine::KeyInput::Pressed.Add(this, &PauseController::HandleKey);
}

void PauseController::OnDestroy() {
  engine::KeyInput::Pressed.Remove(this, &PauseController::HandleKey);
  // A level left while held (restart, another level from the menu) must not stop the next one.
  if (held_) engine::Time::SetTimeScale(1);
}

bool PauseController::overlayShown() const {
  return overlay && overlay->activeSelf();
}

void PauseController::Hold() {
  // A second Hold, as when the menu opens from the overlay, would save the time scale 0, and
  // Release would then leave the game frozen.
  if (held_) return;
  held_ = true;
  savedTimeScale_ = engine::Time::timeScale();
  if (engine::TimeScaleManager* manager = engine::TimeScaleManager::Find()) {
    manager->SetEnabled(false);
    suspended_.emplace_back(manager);
  }
  engine::Time::SetTimeScale(0);
  SwitchOff<NonPhysicsCharacter>(suspended_);
  SwitchOff<Thrower>(suspended_);
  SwitchOff<DoubleTapDetector>(suspended_);
  SwitchOff<engine::FixedJoystick>(suspended_);
  if (pauseButton) pauseButton->SetActive(false);
}

void PauseController::Release() {
  if (!held_) return;
  held_ = false;
  // A component destroyed during the hold yields a null handle and is passed over.
  for (const auto& b : suspended_)
    if (engine::Behaviour* behaviour = b.Get()) behaviour->SetEnabled(true);
  suspended_.clear();
  // Brings back the scale found by Hold, not 1: a slow motion at 0.3 goes on at 0.3.
  engine::Time::SetTimeScale(savedTimeScale_);
  if (pauseButton) pauseButton->SetActive(true);
}

void PauseController::Pause() {
  PauseFrom(false);
}

void PauseController::PauseFrom(bool platformPause) {
  if (menu && menu->isOpen()) return;
  // A lost level has its own screen, which offers the way on.
  if (const Gameloop* loop = engine::FindObjectOfType<Gameloop>(); loop && loop->lost()) return;
  Hold();
  if (goalsText) {
    const LevelGoals* goals = LevelGoals::Find();
    // The rules against the attempt so far: what is already out of reach shows as missed.
    const LevelSession* session = engine::FindObjectOfType<LevelSession>();
    std::string rules;
    if (goals && session) {
      rules = goals->RulesText(goals->Judge(session->elapsed(), session->throws(), false));
    } else if (goals) {
      rules = goals->RulesText();
    }
    goalsText->SetText(rules);
  }
  if (overlay) overlay->SetActive(true);
  // The Core hears of a pause once: a second Pause finds coreToldPaused_ set, and a platform pause
  // has reached it by another way. Resume clears the flag.
  if (!platformPause && !coreToldPaused_) TellCore(true);
  coreToldPaused_ = true;
}

void PauseController::Resume() {
  if (menu) menu->Close();
  if (overlay) overlay->SetActive(false);
  Release();
  if (coreToldPaused_) TellCore(false);
  coreToldPaused_ = false;
}

void PauseController::Restart() {
  RestartLevel();
}

void PauseController::OpenMenu() {
  if (overlay) overlay->SetActive(false);
  Hold();
  if (menu) menu->Open();
}

void PauseController::HandleKey(engine::Key key) {
  if (key != engine::Key::Escape) return;
  // The menu is asked first because OpenMenu hides the overlay; without this branch Escape would
  // fall through to Pause, which does nothing while the menu is open.
  if (menu && menu->isOpen()) {
    menu->Back();
  } else if (overlayShown()) {
    Resume();
  } else {
    Pause();
  }
}

void PauseController::OnApplicationFocus(bool focused) {
  // Losing focus pauses, but regaining it does not resume; the player does that from the overlay.
  if (!focused && !overlayShown()) Pause();
}

void PauseController::OnApplicationPause(bool paused) {
  // The boot component forwards the platform's pause to the Core itself.
  if (paused && !overlayShown()) {
    coreToldPaused_ = true;
    PauseFrom(true);
  }
}

void PauseController::TellCore(bool paused) {
  Core* core = Core::Instance();
  if (core && core->IsInitialized()) core->OnPause(paused);
}

void PauseController::Reflect(platform::TypeBuilder<PauseController>& t) {
  t.Base<engine::Behaviour>()
      .Field("overlay", &PauseController::overlay)
      .Field("pauseButton", &PauseController::pauseButton)
      .Field("goalsText", &PauseController::goalsText)
      .Field("menu", &PauseController::menu)
      .Method("Pause", &PauseController::Pause)
      .Method("Resume", &PauseController::Resume)
      .Method("Restart", &PauseController::Restart)
      .Method("OpenMenu", &PauseController::OpenMenu);
}

}  // namespace velmora::game
