/*
 * Plays the bumper's feedback on request and registers its force and feedback as named fields for
 * the type registry.
 */
#include "game/bumper.h"

#include "engine/packages/feedback/feedback_player.h"
#include "game/feedback.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void Bumper::Bump() {
  Play(bumpFeedback);
}

void Bumper::Reflect(platform::TypeBuilder<Bumper>& t) {
  t.Base<engine::Behaviour>()
      .Field("bumpForce", &Bumper::bumpForce)
      .Field("bumpFeedback", &Bumper::bumpFeedback);
}

}  // namespace velmora::game
