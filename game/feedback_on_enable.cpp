/*
 * Plays the bundle from the enable callback through the Play helper, so an object with no feedback
 * set is simply shown.
 */
#include "game/feedback_on_enable.h"

#include "engine/packages/feedback/feedback_player.h"
#include "game/feedback.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void FeedbackOnEnable::OnEnable() { Play(feedback); }

void FeedbackOnEnable::Reflect(platform::TypeBuilder<FeedbackOnEnable>& t) {
  t.Base<engine::Behaviour>().Field("feedback", &FeedbackOnEnable::feedback);
}

}  // namespace velmora::game
