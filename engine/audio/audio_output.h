#pragma once
// AudioOutput: clips played by name through an SDL2 audio device:
// content/resources/sounds/<clip>.wav when that file exists, else a sound made for the name
// (sound_synth.h). Whoever makes sounds (the feedback player, through engine/packages/links) calls
// Play and Stop. A machine without a sound device runs silent: Open fails with the reason and
// nothing else changes. OpenOffline plays the same way without a device: whoever opened it pulls
// the mix with Advance (a headless run, once a frame, offline_audio.h), so runs without sound still
// exercise the mixer. Main thread, except the device's own mixing thread.
//
// Under the effects run two loops of their own, the soundtrack: the music (on the mixer's Music
// bus, with its own volume) and a quiet ambience (with the effects, so that the music switch
// leaves it). They go on across scenes until asked for other clips, which they fade over to, and
// they outlast the volume going to 0 (the mix is silent then), so they are back when it returns.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace velmora::engine {

class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device (48 kHz float stereo or what it offers); audio_device.cpp, the one
  // part that needs SDL, so that a program that only mixes offline does not load it.
  // `soundsFolder` holds optional WAV files named after clips (wav_file.h).
  [[nodiscard]] bool Open(const std::filesystem::path& soundsFolder, std::string& error);
  // Mixes at `sampleRate` without a device; never fails.
  void OpenOffline(const std::filesystem::path& soundsFolder, int sampleRate = 48000);
  void Close();
  bool isOpen() const { return device_ != 0 || offline_; }

  // Offline: mixes `seconds` of sound into a scratch buffer (what a device would have played).
  void Advance(double seconds);
  // Offline: the loudest sample mixed so far (0..1) and how many samples reached full scale.
  float peak() const { return peak_; }
  std::int64_t clippedSamples() const { return clipped_; }
  double secondsMixed() const { return static_cast<double>(framesMixed_) / sampleRate_; }
  // The player's volume setting (0..1) on top of the mix's own headroom; 0 also ends every sound
  // but the soundtrack's loops.
  void SetVolume(float volume);
  // The music's own volume (0..1, 0 when its switch is off), on top of SetVolume's.
  void SetMusicVolume(float volume);
  // The soundtrack's loops: a clip name (empty: none) and its volume each. The clip already
  // playing only takes the new volume; another fades in over the old one in kSoundtrackFade s.
  void SetSoundtrack(const std::string& music, float musicVolume, const std::string& ambience,
                     float ambienceVolume);
  static constexpr float kSoundtrackFade = 1.0f;  // seconds
  static constexpr std::int64_t kMusicOwner = -1;
  static constexpr std::int64_t kAmbienceOwner = -2;

  // Offline: the level of what was mixed since the last call (root mean square and peak of the
  // samples, and their number), so that a stretch of a run can be measured.
  struct Level {
    float rms = 0;
    float peak = 0;
    std::int64_t samples = 0;
  };
  Level TakeLevel();

  // Plays a clip by name now; `owner` groups sounds for Stop.
  void Play(std::int64_t owner, const std::string& clip, float volume, float pitch, bool loop);
  // Ends every sound of `owner`.
  void Stop(std::int64_t owner) { mixer_.Stop(owner); }
  AudioMixer& mixer() { return mixer_; }
  int sampleRate() const { return sampleRate_; }

 private:
  AudioMixer::Clip Load(const std::string& clip);
  void SetLoop(std::int64_t owner, std::string& current, const std::string& clip, float volume,
               AudioMixer::Bus bus);

  AudioMixer mixer_;
  std::uint32_t device_ = 0;
  void (*closeDevice_)(std::uint32_t device) = nullptr;  // set by Open
  int sampleRate_ = 48000;
  int channels_ = 2;
  std::filesystem::path folder_;
  std::map<std::string, AudioMixer::Clip> clips_;
  bool offline_ = false;
  std::vector<float> scratch_;
  double owed_ = 0;  // frames not yet mixed (fractions of a frame carry over)
  float peak_ = 0;
  std::int64_t clipped_ = 0;
  std::int64_t framesMixed_ = 0;
  std::string music_, ambience_;
  double levelSquares_ = 0;
  float levelPeak_ = 0;
  std::int64_t levelSamples_ = 0;
};

}  // namespace velmora::engine
