/*
 * Turns pointer presses and the interactable flag into a tint on a graphic, and passes clicks of
 * derived controls to one shared event. The handlers finish in ApplyTint, which works the tint out
 * afresh from the current fields.
 */
#include "engine/ui/selectable.h"

#include "engine/game_object.h"
#include "engine/runtime_owned.h"
#include "engine/system.h"

#include "platform/registry/type_registry.h"

namespace velmora::engine {

namespace {

struct SelectableEvents : System {
  platform::Event<Selectable&> clicked;
};

}  // namespace

const platform::EventFront<Selectable&> Selectable::OnClicked{
    []() -> auto& { return RuntimeOwned<SelectableEvents>().clicked; }};

void Selectable::RaiseClicked() {
  OnClicked.get().Raise(*this);
}

void Selectable::Reflect(platform::TypeBuilder<Selectable>& type) {
  type.Base<Behaviour>()
      .Implements<IPointerDownHandler>()
      .Implements<IPointerUpHandler>()
      .Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Method("SetInteractable", &Selectable::SetInteractable);
}

void Selectable::SetInteractable(bool value) {
  interactable = value;
  // Forgetting the press keeps pressedColor from coming back if the control is made interactable
  // again while the finger is still down.
  if (!value) pressed_ = false;
  ApplyTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pressed_ = IsInteractable();
  ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

void Selectable::OnEnable() {
  ApplyTint();
}

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

// Repeating this every frame picks up public fields written directly, without SetInteractable.
void Selectable::Update() {
  ApplyTint();
}

void Selectable::ApplyTint() {
  Graphic* graphic = targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
  if (!graphic) return;
  // Disabled is tested first, so it wins even if pressed_ is still true after a direct write to
  // interactable.
  graphic->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

}  // namespace velmora::engine
