/*
 * Forwards play and stop requests to the player behind a handle, checking it first so an empty one
 * does nothing.
 */
#include "game/feedback.h"

#include "engine/packages/feedback/feedback_player.h"

namespace velmora::game {

void Play(const engine::Handle<engine::FeedbackPlayer>& feedback, float intensity) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->Play(intensity);
}

void Stop(const engine::Handle<engine::FeedbackPlayer>& feedback) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->Stop();
}

}  // namespace velmora::game
