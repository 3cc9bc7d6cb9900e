#pragma once
// TextLinkOpener: on an object with a Text, opens the link the player taps (its identifier is
// the URL) through the system. A tap outside any link does nothing. A browser opens outside the
// game (or not at all: no handler on the desktop, a pop-up blocker in the page), so `note`, when
// set, says which address went to the browser, or that none opened and what the address is.

#include <string>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/ui/pointer_events.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Text;
}

namespace velmora::game {

class TextLinkOpener : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  engine::Handle<engine::Text> note;  ///< optional: what became of the last tapped link

  void OnPointerClick(const engine::PointerEventData& eventData) override;

  /// What `note` says after `url` was handed to the browser (`opened`) or could not be.
  static std::string NoteText(const std::string& url, bool opened);

  static void Reflect(platform::TypeBuilder<TextLinkOpener>& t);
};

}  // namespace velmora::game
