/*
 * Turns a click on a Text into the link under it, tries to open that link's identifier as a URL,
 * and reports the outcome in the optional note.
 */
#include "game/loader/text_link_opener.h"

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

std::string TextLinkOpener::NoteText(const std::string& url, bool opened) {
  return opened ? "Sent to your browser: " + url : "No browser to open it. The address: " + url;
}

void TextLinkOpener::OnPointerClick(const engine::PointerEventData& eventData) {
  const engine::Text* text = GetComponent<engine::Text>();
  if (!text) return;
  const int index =
      text->FindIntersectingLink(engine::Vector3(eventData.position.x, eventData.position.y, 0));
  if (index == -1) return;
  const auto links = text->linkInfo();
  // The index comes from a separate call, so it is checked against this list before the subscript.
  if (index < 0 || index >= static_cast<int>(links.size())) return;
  const std::string& url = links[static_cast<std::size_t>(index)].GetLinkID();
  const bool opened = engine::Application::OpenURL(url);
  // Both outcomes reach the note, and activating its object lets a note that starts hidden appear
  // with the first tapped link.
  if (engine::Text* shown = note.Get()) {
    shown->SetText(NoteText(url, opened));
    shown->gameObject().SetActive(true);
  }
}

void TextLinkOpener::Reflect(platform::TypeBuilder<TextLinkOpener>& t) {
  t.Base<engine::Behaviour>().Field("note", &TextLinkOpener::note);
}

}  // namespace velmora::game
