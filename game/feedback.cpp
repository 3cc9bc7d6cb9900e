#include "game/feedback.h"

#include "engine/packages/feedback/feedback_player.h"

namespace velmora::game {

void Play(const engine::Handle<engine::FeedbackPlayer>& feedback) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->Play();
}

void Stop(const engine::Handle<engine::FeedbackPlayer>& feedback) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->Stop();
}

}  // namespace velmora::game
