#pragma once
// Button: a clickable element. A click (press and release over it) while interactable raises
// onClick: the calls bound in content first, then the listeners added in code. A button that is
// not interactable shows its disabled tint and ignores clicks.

#include "engine/content_event.h"
#include "engine/ui/selectable.h"

namespace velmora::engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  ContentEvent<> onClick;

  void OnPointerClick(const PointerEventData& eventData) override;
  // Clicks the button as a pointer would (bots, tests, the keyboard).
  void Press();

  static void Reflect(platform::TypeBuilder<Button>& type);
};

}  // namespace velmora::engine
