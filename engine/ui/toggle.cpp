/*
 * Keeps the check mark in step with the value by following each change made here with ShowGraphic.
 */
#include "engine/ui/toggle.h"

#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Toggle::Reflect(platform::TypeBuilder<Toggle>& type) {
  type.Base<Selectable>()
      .Implements<IPointerClickHandler>()
      .Field("isOn", &Toggle::isOn)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Method("SetIsOn", &Toggle::SetIsOn)
      .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::Awake() {
  // The starting isOn has not gone through a setter, so the mark is matched to it here.
  ShowGraphic();
}

void Toggle::SetIsOn(bool value) {
  if (value == isOn) return;
  isOn = value;
  ShowGraphic();
  // Raised last, so listeners that read isOn already see the new value.
  onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn = value;
  ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn);
  RaiseClicked();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

}  // namespace velmora::engine
