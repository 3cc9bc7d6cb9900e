#pragma once
// Soundtrack: what plays under the effects, as the content asks for it: a music loop and a quiet
// ambience loop, each a clip name (synthesised or a WAV, as every sound) with its volume. Whoever
// sets the scene's mood calls Play; the audio layer (engine/packages/links) follows OnChanged and,
// when it attaches, what is asked for now. Asking again for the clips already playing changes
// nothing but their volumes, so a scene change into the same mood plays on without a break. The
// music's own switch and volume are the sound switch's (sound_switch.h). Main thread only.

#include <string>

#include "platform/event/event.h"

namespace velmora::engine {

struct SoundtrackRequest {
  std::string music;  ///< clip; empty: no music
  float musicVolume = 0.5f;
  std::string ambience;  ///< clip; empty: no ambience
  float ambienceVolume = 0.1f;
};

class Soundtrack {
 public:
  static void Play(const SoundtrackRequest& request);
  /// Ends both loops (they fade out).
  static void Stop() { Play({.music = "", .ambience = ""}); }
  static const SoundtrackRequest& Current() { return current_; }

  static platform::Event<> OnChanged;

 private:
  static SoundtrackRequest current_;
};

}  // namespace velmora::engine
