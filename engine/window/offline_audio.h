#pragma once
// OfflineAudio: the feedback player's sounds mixed without a sound device, for runs that have none
// (headless, screenshots, tests). It plays every sound through the same mixer as a window would,
// pulling one frame's worth of samples (unscaled time) at the end of each frame, and keeps the
// peak, so a headless run shows what a player would have heard. Add it with
// `runtime.AddSystem<OfflineAudio>(soundsFolder)`.

#include <filesystem>

#include "engine/system.h"
#include "engine/window/audio_output.h"

namespace velmora::engine {

class OfflineAudio : public System {
 public:
  explicit OfflineAudio(const std::filesystem::path& soundsFolder) {
    output_.OpenOffline(soundsFolder);
  }
  void EndFrame(Runtime& runtime) override;
  AudioOutput& output() { return output_; }

 private:
  AudioOutput output_;
};

}  // namespace velmora::engine
