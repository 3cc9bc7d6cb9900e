#pragma once
// Toggle: an on/off switch (a check box). A click while interactable flips `isOn`; every change of
// the value through SetIsOn (a click included) raises onValueChanged with the new value, and shows
// `graphic` (the check mark) exactly while on. SetIsOnWithoutNotify changes it silently.

#include "engine/content_event.h"
#include "engine/ui/selectable.h"

namespace velmora::engine {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn = true;
  Handle<Graphic> graphic;  // the check mark
  ContentEvent<bool> onValueChanged;

  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  void OnPointerClick(const PointerEventData& eventData) override;

  static void Reflect(platform::TypeBuilder<Toggle>& type);

 protected:
  void Awake() override;

 private:
  void ShowGraphic();
};

}  // namespace velmora::engine
