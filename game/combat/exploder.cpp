#include "game/combat/exploder.h"

#include <vector>

#include "engine/game_object.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "game/sliceable.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void Exploder::Start() {
  if (Sliceable* body = sliceable.Get()) {
    body->Sliced.Add(this, &Exploder::Explode);
    subscribed_ = true;
  }
}

void Exploder::OnDestroy() {
  // The body is usually this object's own component and goes in the same destroy; it may also
  // be gone already.
  if (!subscribed_) return;
  if (Sliceable* body = sliceable.Get()) body->Sliced.Remove(this, &Exploder::Explode);
  subscribed_ = false;
}

void Exploder::Explode(Sliceable* sliced) {
  (void)sliced;
  if (exploded_) return;
  exploded_ = true;

  const engine::Vector3 centre = transform().position();
  // Handles, not pointers: every cut below may set off further blasts before the loop moves on.
  std::vector<engine::Handle<engine::Collider>> found;
  for (engine::Collider* c : engine::Physics::OverlapSphere(centre, explodeRadius, targetLayer))
    found.emplace_back(c);

  if (engine::FeedbackPlayer* feedback = explodeFeedback.Get()) feedback->Play();

  for (const engine::Handle<engine::Collider>& handle : found) {
    engine::Collider* collider = handle.Get();
    if (!collider) continue;
    Sliceable* target = collider->gameObject().GetComponentInParent<Sliceable>();
    if (!target) continue;
    target->Slice(transform().position(), transform().up(), impactData);
  }
}

void Exploder::Reflect(platform::TypeBuilder<Exploder>& t) {
  t.Base<engine::Behaviour>()
      .Field("explodeRadius", &Exploder::explodeRadius)
      .Field("explodeFeedback", &Exploder::explodeFeedback)
      .Field("impactData", &Exploder::impactData)
      .Field("sliceable", &Exploder::sliceable)
      .Field("targetLayer", &Exploder::targetLayer);
}

}  // namespace velmora::game
