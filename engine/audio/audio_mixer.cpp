/*
 * Holds the playing voices in one vector, in the order they started, under a mutex. Play appends
 * to it, the stop and fade calls erase or mark voices by owner, and Mix sums the voices, moves
 * them on and drops the finished ones. Mix also counts frames, and that count is the clock for the
 * restart cooldown, so time stands still between two mixes.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine {

void AudioMixer::SetSampleRate(int rate) {
  std::lock_guard lock(mutex_);
  sampleRate_ = std::max(rate, 1);
}

void AudioMixer::Play(std::int64_t owner, Clip clip, float volume, float pitch, bool loop, Bus bus,
                      float fadeSeconds) {
  if (!clip || clip->empty()) return;
  volume = std::max(volume, 0.0f);
  std::lock_guard lock(mutex_);
  // In frames: 0.05 s at 48000 Hz is 2400.
  const auto cooldown = static_cast<std::int64_t>(kClipCooldown * sampleRate_);
  Voice* newest = nullptr;
  std::size_t same = 0;
  for (Voice& v : voices_) {
    if (v.clip != clip) continue;
    ++same;
    if (!newest || v.startedAt > newest->startedAt) newest = &v;
  }
  // A looping request skips the cooldown and always gets a voice of its own.
  if (newest && !loop && framesMixed_ - newest->startedAt < cooldown) {
    newest->volume = std::max(newest->volume, volume);
    return;
  }
  // The first match is the oldest, since voices are appended. Erasing moves the voices behind it,
  // so newest must not be used from here on.
  if (same >= kMaxVoicesPerClip) {
    voices_.erase(std::find_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) { return v.clip == clip; }));
  } else if (voices_.size() >= kMaxVoices) {
    voices_.erase(voices_.begin());
  }
  const bool fading = fadeSeconds > 0.0f;
  // The fade step is per frame: 0.5 s at 48000 Hz gives 1/24000. Without a fade the voice starts
  // at full level with step 0.
  voices_.push_back({owner, std::move(clip), 0.0, volume, std::clamp(pitch, 0.1f, 8.0f), loop,
                     framesMixed_, bus, fading ? 0.0f : 1.0f,
                     fading ? 1.0f / (fadeSeconds * static_cast<float>(sampleRate_)) : 0.0f});
}

void AudioMixer::FadeOut(std::int64_t owner, float seconds) {
  std::lock_guard lock(mutex_);
  // The step is for the full range, so a voice only half faded in falls silent in half the time.
  // With seconds at 0 or below it ends at the next mixed frame.
  const float step = seconds > 0.0f ? 1.0f / (seconds * static_cast<float>(sampleRate_)) : 1.0f;
  for (Voice& v : voices_)
    if (v.owner == owner) v.fadeStep = -step;
}

void AudioMixer::SetOwnerVolume(std::int64_t owner, float volume) {
  std::lock_guard lock(mutex_);
  // Voices fading out are skipped, so a new loop of the same owner can change volume without
  // disturbing the one it replaces.
  for (Voice& v : voices_)
    if (v.owner == owner && v.fadeStep >= 0.0f) v.volume = std::max(volume, 0.0f);
}

void AudioMixer::StopAllBut(std::int64_t keepA, std::int64_t keepB) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.owner != keepA && v.owner != keepB; });
}

void AudioMixer::Stop(std::int64_t owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void AudioMixer::Mix(float* out, int frames, int channels) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
  std::lock_guard lock(mutex_);
  // Voices are summed into the first channel, limited, then copied to the others.
  for (Voice& v : voices_) {
    const std::vector<float>& samples = *v.clip;
    const double length = static_cast<double>(samples.size());
    const float gain = v.volume * masterVolume * (v.bus == Bus::Music ? musicVolume : 1.0f);
    for (int f = 0; f < frames; ++f) {
      if (v.position >= length) {
        if (!v.loop) break;
        // Subtracting the length keeps the fraction: at pitch 1.5 a 100-sample loop goes from 99
        // to 100.5 and on to 0.5.
        v.position -= length;
      }
      if (v.fadeStep != 0.0f) {
        v.fade = std::clamp(v.fade + v.fadeStep, 0.0f, 1.0f);
        if (v.fade >= 1.0f && v.fadeStep > 0.0f) v.fadeStep = 0.0f;
        if (v.fade <= 0.0f) break;
      }
      out[f * channels] += samples[static_cast<std::size_t>(v.position)] * gain * v.fade;
      v.position += v.pitch;
    }
  }
  // A loop leaves here only through a finished fade-out.
  std::erase_if(voices_, [](const Voice& v) {
    return (!v.loop && v.position >= static_cast<double>(v.clip->size())) ||
           (v.fadeStep < 0.0f && v.fade <= 0.0f);
  });
  // Share of the missing gain won back per frame; the time constant is 3840 frames at 48000 Hz.
  const float release = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(sampleRate_)));
  for (int f = 0; f < frames; ++f) {
    float& s = out[f * channels];
    const float level = std::abs(s);
    const float wanted = level > kCeiling ? kCeiling / level : 1.0f;
    // A level of 1.78 wants gain 0.5, taken at once, and comes out at 0.89. While the gain
    // recovers it can pass what this sample allows, so the smaller of the two is applied.
    limiterGain_ = wanted < limiterGain_ ? wanted : limiterGain_ + (1.0f - limiterGain_) * release;
    s *= std::min(limiterGain_, wanted);
    for (int c = 1; c < channels; ++c) out[f * channels + c] = s;
  }
  framesMixed_ += frames;
}

}  // namespace velmora::engine
