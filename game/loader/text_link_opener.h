#pragma once
// TextLinkOpener: on an object with a Text, opens the link the player taps (its identifier is
// the URL) through the system. A tap outside any link does nothing.

#include "engine/behaviour.h"
#include "engine/ui/pointer_events.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class TextLinkOpener : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  void OnPointerClick(const engine::PointerEventData& eventData) override;

  static void Reflect(platform::TypeBuilder<TextLinkOpener>& t);
};

}  // namespace velmora::game
