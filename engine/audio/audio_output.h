#pragma once
// AudioOutput: clips played by name through an SDL2 audio device: content/resources/sounds/<clip>.wav
// when that file exists, else a sound made for the name (sound_synth.h). Whoever makes sounds (the
// feedback player, through engine/packages/links) calls Play and Stop. A machine without a sound
// device runs silent: Open fails with the reason and nothing else changes. Main thread, except the
// device's own mixing thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/audio/audio_mixer.h"

namespace velmora::engine {

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device (48 kHz float stereo or what it offers).
  // `soundsFolder` holds optional WAV files named after clips.
  [[nodiscard]] bool Open(const std::filesystem::path& soundsFolder, std::string& error);
  void Close();
  bool isOpen() const { return device_ != 0; }

  // Plays a clip by name now; `owner` groups sounds for Stop.
  void Play(std::int64_t owner, const std::string& clip, float volume, float pitch, bool loop);
  // Ends every sound of `owner`.
  void Stop(std::int64_t owner) { mixer_.Stop(owner); }
  AudioMixer& mixer() { return mixer_; }
  int sampleRate() const { return sampleRate_; }

 private:
  AudioMixer::Clip Load(const std::string& clip);

  AudioMixer mixer_;
  std::uint32_t device_ = 0;
  int sampleRate_ = 48000;
  int channels_ = 2;
  std::filesystem::path folder_;
  std::map<std::string, AudioMixer::Clip> clips_;
};

}  // namespace velmora::engine
