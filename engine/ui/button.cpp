/*
 * Sends pointer clicks and direct presses down one guarded path, where the button's own onClick
 * calls run before the shared click event.
 */
#include "engine/ui/button.h"

#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Button::Reflect(platform::TypeBuilder<Button>& type) {
  type.Base<Selectable>()
      .Implements<IPointerClickHandler>()
      .Field("onClick", &Button::onClick)
      .Method("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEventData&) {
  Press();
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
  RaiseClicked();
}

}  // namespace velmora::engine
