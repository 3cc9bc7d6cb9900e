#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_synth.h"
#include "engine/audio/wav_file.h"
#include "engine/log.h"

namespace velmora::engine {
namespace {

// Leaves headroom for a few sounds at once before the mixer's limiter has to work.
constexpr float kMasterVolume = 0.6f;

}  // namespace

AudioOutput::~AudioOutput() {
  Close();
}

void AudioOutput::OpenOffline(const std::filesystem::path& soundsFolder, int sampleRate) {
  Close();
  folder_ = soundsFolder;
  offline_ = true;
  sampleRate_ = sampleRate;
  channels_ = 1;
  mixer_.SetSampleRate(sampleRate);
  clips_.clear();
  peak_ = 0;
  clipped_ = 0;
  framesMixed_ = 0;
  owed_ = 0;
}

void AudioOutput::Advance(double seconds) {
  if (!offline_) return;
  owed_ += seconds * sampleRate_;
  const auto frames = static_cast<std::int64_t>(owed_);
  if (frames <= 0) return;
  owed_ -= static_cast<double>(frames);
  scratch_.resize(static_cast<std::size_t>(frames));
  mixer_.Mix(scratch_.data(), static_cast<int>(frames), 1);
  for (float s : scratch_) {
    peak_ = std::max(peak_, std::abs(s));
    clipped_ += std::abs(s) >= 0.999f;
  }
  framesMixed_ += frames;
}

void AudioOutput::SetVolume(float volume) {
  mixer_.masterVolume = kMasterVolume * std::clamp(volume, 0.0f, 1.0f);
  if (volume <= 0) mixer_.StopAll();
}

void AudioOutput::Close() {
  mixer_.StopAll();
  offline_ = false;
  if (device_ == 0) return;
  closeDevice_(device_);
  device_ = 0;
}

void AudioOutput::Play(std::int64_t owner, const std::string& clip, float volume, float pitch,
                       bool loop) {
  mixer_.Play(owner, Load(clip), volume, pitch, loop);
}

AudioMixer::Clip AudioOutput::Load(const std::string& clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
  std::vector<float> samples;
  const std::filesystem::path file = folder_ / (clip + ".wav");
  std::error_code ec;
  if (!folder_.empty() && std::filesystem::exists(file, ec)) {
    if (platform::Result<std::vector<float>> read = ReadWavMono(file, sampleRate_)) {
      samples = std::move(read).value();
    }
    if (samples.empty()) {
      std::string line = file.string();
      line += " could not be read";
      Debug::Write(LogType::Warning, "Audio", line);
    }
  }
  if (samples.empty()) samples = SynthesizeSound(clip, sampleRate_);
  auto made = std::make_shared<const std::vector<float>>(std::move(samples));
  clips_.emplace(clip, made);
  return made;
}

}  // namespace velmora::engine
