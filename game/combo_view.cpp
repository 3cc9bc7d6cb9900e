/*
 * Shows the combo count and picks the threshold object that fits it. SetCombo sets the container,
 * text, punch and threshold objects in turn; ToggleVisible changes the container only until the
 * next SetCombo.
 */
#include "game/combo_view.h"

#include <algorithm>
#include <string>

#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ComboView::Awake() {
  if (container) container->SetActive(false);
}

void ComboView::ToggleVisible(bool visible) {
  if (container) container->SetActive(visible);
}

void ComboView::SetCombo(int amount) {
  if (container) container->SetActive(amount > 1);
  engine::Text& text = *comboText;
  text.SetText("COMBO: " + std::to_string(amount));
  // Ends a punch still running, so the new one starts from the rest scale.
  punchTween_.Complete();
  punchTween_ = engine::Tweens::PunchScale(text.transform(), {0.1f, 0.1f, 0.1f}, 0.1f, 10, 1.0f);

  // Sorts pointers to leave the content list as it is; equal thresholds keep its order, so the
  // later entry wins.
  std::vector<const ComboTextObject*> ordered;
  for (const ComboTextObject& entry : comboTextObjects) ordered.push_back(&entry);
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
    return a->requiredCombo < b->requiredCombo;
  });
  const ComboTextObject* chosen = nullptr;
  // With thresholds 2, 5 and 10, an amount of 7 chooses 5; an amount of 1 chooses none, which
  // hides them all.
  for (const ComboTextObject* entry : ordered)
    if (entry->requiredCombo <= amount) chosen = entry;
  for (const ComboTextObject* entry : ordered) {
    // Compares objects, not entries, so an object listed under two thresholds is not hidden by the
    // entry that lost.
    if (engine::GameObject* obj = entry->obj.Get())
      obj->SetActive(chosen != nullptr && entry->obj == chosen->obj);
  }
}

void ComboTextObject::Reflect(platform::TypeBuilder<ComboTextObject>& t) {
  t.Field("requiredCombo", &ComboTextObject::requiredCombo).Field("obj", &ComboTextObject::obj);
}

void ComboView::Reflect(platform::TypeBuilder<ComboView>& t) {
  t.Base<engine::Behaviour>()
      .Field("container", &ComboView::container)
      .Field("comboText", &ComboView::comboText)
      .Field("comboTextObjects", &ComboView::comboTextObjects)
      .Method("ToggleVisible", &ComboView::ToggleVisible);
}

}  // namespace velmora::game
