#include "engine/audio/audio_mixer.h"

#include <algorithm>

namespace velmora::engine {

void AudioMixer::Play(std::int64_t owner, Clip clip, float volume, float pitch, bool loop) {
  if (!clip || clip->empty()) return;
  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
  voices_.push_back(
      {owner, std::move(clip), 0.0, std::max(volume, 0.0f), std::clamp(pitch, 0.1f, 8.0f), loop});
}

void AudioMixer::Stop(std::int64_t owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void AudioMixer::Mix(float* out, int frames, int channels) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    const std::vector<float>& samples = *v.clip;
    const double length = static_cast<double>(samples.size());
    for (int f = 0; f < frames; ++f) {
      if (v.position >= length) {
        if (!v.loop) break;
        v.position -= length;
      }
      const float s = samples[static_cast<std::size_t>(v.position)] * v.volume * masterVolume;
      for (int c = 0; c < channels; ++c) out[f * channels + c] += s;
      v.position += v.pitch;
    }
  }
  std::erase_if(voices_, [](const Voice& v) {
    return !v.loop && v.position >= static_cast<double>(v.clip->size());
  });
  for (int i = 0; i < frames * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace velmora::engine
