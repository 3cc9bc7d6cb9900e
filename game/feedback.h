#pragma once
// Playing and stopping effect bundles from gameplay code. Fields the content may leave empty
// (optional effects) are skipped.

#include "engine/object.h"

namespace velmora::engine {
class FeedbackPlayer;
}

namespace velmora::game {

void Play(const engine::Handle<engine::FeedbackPlayer>& feedback, float intensity = 1.0f);
void Stop(const engine::Handle<engine::FeedbackPlayer>& feedback);

}  // namespace velmora::game
