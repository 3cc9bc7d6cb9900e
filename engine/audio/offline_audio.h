#pragma once
// OfflineAudio: sounds mixed without a sound device, for runs that have none (headless,
// screenshots). Its output plays every sound through the same mixer as a window's device would
// (hand output() to whoever makes sounds, as the window host hands its device), pulling one
// frame's worth of samples (unscaled time) at the end of each frame and keeping the peak, so a
// headless run shows what a player would have heard. Add it with
// `runtime.AddSystem<OfflineAudio>(soundsFolder)`.

#include <filesystem>

#include "engine/audio/audio_output.h"
#include "engine/system.h"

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
