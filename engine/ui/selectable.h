#pragma once
// Selectable: the shared part of buttons and toggles: the interactable flag and the tint it puts
// on its target graphic (normal, pressed while a finger holds it, disabled while not interactable).
// Every click that a button or a toggle acts on (a finger's, or Press from a bot or the keyboard)
// is also told through OnClicked, so that one listener can give every control of every screen its
// sound.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "platform/event/event_front.h"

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

  /// Raised, after the control acted, for every click it acted on (not for a click on a control
  /// that is not interactable). Kept by the running runtime.
  static const platform::EventFront<Selectable&> OnClicked;

  static void Reflect(platform::TypeBuilder<Selectable>& type);

 protected:
  // The button and the toggle call this once a click took effect.
  void RaiseClicked();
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
