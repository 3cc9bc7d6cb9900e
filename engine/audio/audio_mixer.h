#pragma once
// AudioMixer: plays clips (mono float samples) on a small number of voices and mixes them into the
// device's buffer. Play and Stop come from the main thread, Mix from the audio device's thread (or
// the offline pump of a run without a device); a mutex keeps them apart.
//
// Many of the same sound at once (ten cuts in one frame) must not stack into noise or clip:
//  - a clip started again within kClipCooldown seconds of its last start is not started twice;
//    the voice already playing takes the louder of the two volumes instead;
//  - at most kMaxVoicesPerClip voices of one clip play; a new one replaces the oldest of them;
//  - at most kMaxVoices voices play in all; a new one replaces the oldest;
//  - the sum passes a limiter (instant attack, ~80 ms release) that keeps it under kCeiling, so
//    loud moments get quieter instead of clipping.
//
// Voices play on a bus: Effects (the game's sounds) or Music, which `musicVolume` scales on top of
// `masterVolume`, so the music has a switch and a volume of its own. A voice may fade in when it
// starts and fade out instead of stopping at once (music changing from one loop to the next).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora::engine {

class AudioMixer {
 public:
  static constexpr std::size_t kMaxVoices = 24;
  static constexpr std::size_t kMaxVoicesPerClip = 3;
  static constexpr double kClipCooldown = 0.05;  // seconds
  static constexpr float kCeiling = 0.89f;       // about -1 dB of full scale
  using Clip = std::shared_ptr<const std::vector<float>>;
  enum class Bus { Effects, Music };

  explicit AudioMixer(int sampleRate = 48000) : sampleRate_(sampleRate) {}

  // `pitch` scales the playback speed (2: an octave up and half as long); `volume` 0..1 (more
  // clips). `owner` groups voices for Stop (0: none). Clips are told apart by identity.
  // `fadeSeconds` > 0 brings the voice in from silence over that time.
  void Play(std::int64_t owner, Clip clip, float volume, float pitch, bool loop,
            Bus bus = Bus::Effects, float fadeSeconds = 0.0f);
  // Ends every voice of `owner`.
  void Stop(std::int64_t owner);
  // Fades every voice of `owner` playing now to silence over `seconds`, then ends it; voices the
  // owner starts afterwards are not touched.
  void FadeOut(std::int64_t owner, float seconds);
  // Sets the volume (0..1 of the voice's own) of every voice of `owner`.
  void SetOwnerVolume(std::int64_t owner, float volume);
  // Ends every voice.
  void StopAll();
  // Ends every voice except those of the owners `keepA` and `keepB`.
  void StopAllBut(std::int64_t keepA, std::int64_t keepB);
  // Writes `frames` frames of `channels` interleaved samples (the same on every channel), the sum
  // of the voices times `masterVolume` through the limiter. Finished voices are dropped.
  void Mix(float* out, int frames, int channels);
  std::size_t voiceCount() const;
  void SetSampleRate(int rate);

  float masterVolume = 0.6f;
  float musicVolume = 1.0f;  ///< on top of masterVolume for the Music bus

 private:
  struct Voice {
    std::int64_t owner;
    Clip clip;
    double position;
    float volume;
    float pitch;
    bool loop;
    std::int64_t startedAt;  // mixer frames
    Bus bus;
    float fade;      // 0..1, multiplies the volume
    float fadeStep;  // per frame: > 0 fading in, < 0 fading out (ended at 0)
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  int sampleRate_;
  std::int64_t framesMixed_ = 0;
  float limiterGain_ = 1.0f;
};

}  // namespace velmora::engine
