/*
 * Passes each frame's unscaled seconds on to be mixed at once.
 */
#include "engine/audio/offline_audio.h"

#include "engine/time.h"

namespace velmora::engine {

void OfflineAudio::EndFrame(Runtime&) {
  output_.Advance(Time::unscaledDeltaTime());
}

}  // namespace velmora::engine
