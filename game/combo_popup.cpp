/*
 * Reacts to cuts by placing a combo label at the target's projected position and animating it
 * until it has faded. HandleSliced reads the count from the Gameloop, fills one slot of shown_ and
 * advances next_; Update then moves and fades the slots whose age is not negative. labels and
 * shown_ are matched by index, and Start sizes shown_ to fit.
 */
#include "game/combo_popup.h"

#include <algorithm>
#include <string>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/gameloop.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void ComboPopup::Start() {
  // After the level controller (it listens from its creation), so the combo already counts the cut.
  for (Sliceable* s : engine::FindObjectsOfType<Sliceable>()) {
    s->Sliced.Add(this, &ComboPopup::HandleSliced);
    targets_.emplace_back(s);
  }
  // Fresh slots have age -1, so Update skips them until a cut fills them.
  shown_.assign(labels.size(), {});
  for (const auto& label : labels)
    if (engine::Text* t = label.Get()) t->gameObject().SetActive(false);
}

void ComboPopup::OnDestroy() {
  for (const auto& target : targets_)
    if (Sliceable* s = target.Get()) s->Sliced.Remove(this, &ComboPopup::HandleSliced);
}

void ComboPopup::HandleSliced(Sliceable* sliceable) {
  const Gameloop* loop = gameloop.Get();
  const engine::Camera* camera = engine::Camera::main();
  if (!loop || !camera || labels.empty() || loop->currentCombo() < 2) return;
  engine::Text* label = labels[next_].Get();
  if (!label) return;
  const engine::Canvas* canvas = label->GetComponentInParent<engine::Canvas>();
  const float scale =
      canvas ? canvas->ScaleFactor(engine::Screen::width(), engine::Screen::height()) : 1.0f;
  const engine::Vector3 p = camera->WorldToScreenPoint(sliceable->transform().position() +
                                                       engine::Vector3(0, 1, 0));
  if (p.z <= 0) return;  // behind the camera
  // Screen pixels from the top left to reference pixels from the bottom left.
  shown_[next_] = {0, p.x / scale, (static_cast<float>(engine::Screen::height()) - p.y) / scale};
  label->text = std::string("x").append(std::to_string(loop->currentCombo()));
  label->gameObject().SetActive(true);
  // With three labels the slots go 0, 1, 2, 0, so a fourth quick cut takes over the oldest label.
  next_ = (next_ + 1) % labels.size();
  // Places the label at once; otherwise it could be drawn at its previous spot and alpha until the
  // next Update.
  Update();
}

void ComboPopup::Update() {
  const float dt = engine::Time::deltaTime();
  for (std::size_t i = 0; i < labels.size() && i < shown_.size(); ++i) {
    Shown& s = shown_[i];
    engine::Text* label = labels[i].Get();
    if (s.age < 0 || !label) continue;
    // At age 0.35 of 0.7, t is 0.5: the label has risen 35 of 70 pixels and its alpha is 0.75, as
    // squaring t makes the fade slow at first.
    const float t = std::clamp(s.age / duration, 0.0f, 1.0f);
    if (auto* rect = label->GetComponent<engine::RectTransform>())
      rect->anchoredPosition = {s.x, s.y + rise * t};
    label->color.a = 1.0f - t * t;
    if (t >= 1.0f) {
      label->gameObject().SetActive(false);
      s.age = -1;
    } else {
      s.age += dt;
    }
  }
}

void ComboPopup::Reflect(platform::TypeBuilder<ComboPopup>& t) {
  t.Base<engine::Behaviour>()
      .Field("gameloop", &ComboPopup::gameloop)
      .Field("labels", &ComboPopup::labels)
      .Field("duration", &ComboPopup::duration)
      .Field("rise", &ComboPopup::rise);
}

}  // namespace velmora::game
