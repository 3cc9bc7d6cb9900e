#include "game/hit_pips.h"

#include "engine/game_object.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void HitPips::Start() { Update(); }

void HitPips::Update() {
  const Sliceable* target = sliceable.Get();
  const int left = target ? target->hitsRemaining() : 0;
  if (left == shown_) return;
  shown_ = left;
  // The last pips in the list go out first, so the row shrinks from its end.
  for (std::size_t i = 0; i < pips.size(); ++i)
    if (engine::GameObject* pip = pips[i].Get()) pip->SetActive(static_cast<int>(i) < left);
}

void HitPips::Reflect(platform::TypeBuilder<HitPips>& t) {
  t.Base<engine::Behaviour>().Field("sliceable", &HitPips::sliceable).Field("pips", &HitPips::pips);
}

}  // namespace velmora::game
