/*
 * Plays one feedback for every click raised through the static Selectable::OnClicked, from Awake
 * until OnDestroy.
 */
#include "game/ui_click_sound.h"

#include "engine/packages/feedback/feedback_player.h"
#include "engine/ui/selectable.h"
#include "game/feedback.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void UiClickSound::Awake() {
  engine::Selectable::OnClicked.Add(this, &UiClickSound::HandleClicked);
}

void UiClickSound::OnDestroy() {
  // The event is not owned by this object, so the handler must go, named by the same pair Add
  // received.
  engine::Selectable::OnClicked.Remove(platform::HandlerId::Of(this, &UiClickSound::HandleClicked));
}

void UiClickSound::HandleClicked(engine::Selectable&) {
  Play(feedback);
}

void UiClickSound::Reflect(platform::TypeBuilder<UiClickSound>& t) {
  t.Base<engine::Behaviour>().Field("feedback", &UiClickSound::feedback);
}

}  // namespace velmora::game
