#pragma once
// Selectable: the shared part of buttons and toggles: the interactable flag and the tint it puts
// on its target graphic (normal, pressed while a finger holds it, disabled while not interactable).

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace velmora::engine {

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable = true;
  Handle<Graphic> targetGraphic;  // null: the first graphic on the same object
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void SetInteractable(bool value);
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;

  static void Reflect(platform::TypeBuilder<Selectable>& type);

 protected:
  Selectable() = default;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Puts the tint of the current state on the target graphic.
  void ApplyTint();

 private:
  bool pressed_ = false;
};

}  // namespace velmora::engine
