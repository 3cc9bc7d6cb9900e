/*
 * Tracks the level's remaining targets, the running combo and how the level ends. Awake collects
 * the targets and subscribes HandleSliced; each cut shrinks the list, raises the combo through
 * UpdateCombo and, once the list is empty, leads to TriggerVictory unless lost_ is set. Update
 * runs the combo timer down and resets the combo when it expires.
 */
#include "game/gameloop.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "game/combo_view.h"
#include "game/feedback.h"
#include "game/non_physics_character.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

bool Gameloop::GameEnded = false;

bool IsExplodingProp(const engine::GameObject& object) {
  const platform::TypeRegistry& registry = engine::Runtime::Get().registry();
  // Until the combat types are registered this finds nothing, and the answer is false for every
  // object.
  const platform::TypeInfo* exploder = registry.Find("Exploder");
  if (!exploder) return false;
  for (engine::Component* c : object.components()) {
    // typeid(*c) gives the component's actual class, and IsA also accepts classes derived from the
    // exploder; unregistered types are passed over.
    const platform::TypeInfo* type = registry.Find(typeid(*c));
    if (type && type->IsA(*exploder)) return true;
  }
  return false;
}

void Gameloop::Awake() {
  // The win check runs only after a cut, so a level without targets is not won at the start.
  for (Sliceable* s : engine::FindObjectsOfType<Sliceable>())
    if (!IsExplodingProp(s->gameObject())) targets_.emplace_back(s);
  if (victoryScreen) victoryScreen->SetActive(false);
  if (victoryCam) victoryCam->gameObject().SetActive(false);
  for (const auto& target : targets_) target->Sliced.Add(this, &Gameloop::HandleSliced);
  if (engine::TimeScaleManager* manager = engine::TimeScaleManager::Find())
    manager->SetTargetTimeScale(1);
  GameEnded = false;
  if (nextLevelButton) nextLevelButton->gameObject().SetActive(false);
}

void Gameloop::OnDestroy() {
  for (const auto& target : targets_)
    if (Sliceable* s = target.Get()) s->Sliced.Remove(this, &Gameloop::HandleSliced);
}

void Gameloop::Update() {
  if (currentCombo_ >= 1) comboTimerRemaining_ -= engine::Time::deltaTime();
  if (comboTimerRemaining_ <= 0) UpdateCombo(0);
}

void Gameloop::UpdateCombo(int newVal) {
  currentCombo_ = newVal;
  if (comboView) comboView->SetCombo(newVal);
  // Each cut restarts the full interval: with 1 s, cuts at 0, 0.8 and 1.6 s count 1, 2, 3, and one
  // at 2.7 s starts again at 1.
  if (newVal >= 1) comboTimerRemaining_ = maxComboInterval;
}

void Gameloop::HandleComboEnd() {
  UpdateCombo(0);
}

void Gameloop::HandleSliced(Sliceable* sliceable) {
  // Removed before the check below, so the last cut finds the list empty.
  std::erase_if(targets_, [&](const engine::Handle<Sliceable>& t) { return t == sliceable; });
  UpdateCombo(currentCombo_ + 1);
  if (targets_.empty() && !lost_) TriggerVictory();
}

void Gameloop::TriggerVictory() {
  won_ = true;
  GameEnded = true;
  if (victoryScreen) victoryScreen->SetActive(true);
  Play(victoryFeedbacks);
  if (NonPhysicsCharacter* character = engine::FindObjectOfType<NonPhysicsCharacter>()) {
    // Lifts the finger while the character is still enabled, so what it holds is thrown before the
    // dance.
    character->HandleFingerUp(nullptr);
    character->ToggleMaxChargeFeedback(false);
    character->Dance();
    character->SetEnabled(false);
  }
  // Called by name: renaming EnableVictoryCam means changing this string and its entry in Reflect.
  Invoke("EnableVictoryCam", 0.5f);
  // Raised last, so listeners find won_, GameEnded and the victory screen already set.
  LevelWon.Raise();
}

void Gameloop::TriggerDefeat() {
  // The first ending stands, so LevelLost is raised at most once and never after a win.
  if (won_ || lost_) return;
  lost_ = true;
  GameEnded = true;  // also refuses summons, as after a victory
  if (NonPhysicsCharacter* character = engine::FindObjectOfType<NonPhysicsCharacter>()) {
    // No throw on the way down: the charge is dropped, not released.
    character->ToggleMaxChargeFeedback(false);
    character->SetEnabled(false);
  }
  LevelLost.Raise();
}

void Gameloop::EnableVictoryCam() {
  if (victoryCam) victoryCam->gameObject().SetActive(true);
  // The content flag wins over the button handle, so such a level shows only the camera here.
  if (!alwaysHideNextLevelButton && nextLevelButton) nextLevelButton->gameObject().SetActive(true);
}

void Gameloop::Reflect(platform::TypeBuilder<Gameloop>& t) {
  t.Base<engine::Behaviour>()
      .Field("victoryScreen", &Gameloop::victoryScreen)
      .Field("victoryCam", &Gameloop::victoryCam)
      .Field("comboView", &Gameloop::comboView)
      .Field("victoryFeedbacks", &Gameloop::victoryFeedbacks)
      .Field("maxComboInterval", &Gameloop::maxComboInterval)
      .Field("nextLevelButton", &Gameloop::nextLevelButton)
      .Field("alwaysHideNextLevelButton", &Gameloop::alwaysHideNextLevelButton)
      .Method("HandleComboEnd", &Gameloop::HandleComboEnd)
      .Method("TriggerVictory", &Gameloop::TriggerVictory)
      .Method("EnableVictoryCam", &Gameloop::EnableVictoryCam)
      .Method("TriggerDefeat", &Gameloop::TriggerDefeat);
}

}  // namespace velmora::game
