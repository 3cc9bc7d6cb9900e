#pragma once
// AudioMixer: plays clips (mono float samples) on a small number of voices and mixes them into the
// device's buffer. Play and Stop come from the main thread, Mix from the audio device's thread; a
// mutex keeps them apart. With more than kMaxVoices playing, the oldest voice gives way.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora::engine {

class AudioMixer {
 public:
  static constexpr std::size_t kMaxVoices = 32;
  using Clip = std::shared_ptr<const std::vector<float>>;

  // `pitch` scales the playback speed (2: an octave up and half as long); `volume` 0..1 (more
  // clips). `owner` groups voices for Stop (0: none).
  void Play(std::int64_t owner, Clip clip, float volume, float pitch, bool loop);
  // Ends every voice of `owner`.
  void Stop(std::int64_t owner);
  // Writes `frames` frames of `channels` interleaved samples (the same on every channel), the sum
  // of the voices times `masterVolume`, clipped to -1..1. Finished voices are dropped.
  void Mix(float* out, int frames, int channels);
  std::size_t voiceCount() const;

  float masterVolume = 0.6f;

 private:
  struct Voice {
    std::int64_t owner;
    Clip clip;
    double position;
    float volume;
    float pitch;
    bool loop;
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
};

}  // namespace velmora::engine
