#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/log.h"
#include "engine/audio/sound_synth.h"

namespace velmora::engine {
namespace {

// Leaves headroom for a few sounds at once before the mixer's limiter has to work.
constexpr float kMasterVolume = 0.6f;

void Callback(void* userdata, Uint8* stream, int bytes) {
  auto* self = static_cast<AudioOutput*>(userdata);
  const int channels = 2;  // opened without channel changes: SDL converts from stereo if needed
  self->mixer().Mix(reinterpret_cast<float*>(stream),
                    bytes / static_cast<int>(sizeof(float)) / channels, channels);
}

}  // namespace

AudioOutput::~AudioOutput() {
  Close();
}

bool AudioOutput::Open(const std::filesystem::path& soundsFolder, std::string& error) {
  Close();
  folder_ = soundsFolder;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("audio could not start: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Callback;
  want.userdata = this;
  // The mixer writes float stereo: the device converts from that if it needs another format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    error = std::string("no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sampleRate_ = have.freq;
  channels_ = have.channels;
  mixer_.SetSampleRate(sampleRate_);
  clips_.clear();
  SDL_PauseAudioDevice(device_, 0);
  return true;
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
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!folder_.empty() && std::filesystem::exists(file) &&
      SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &length)) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1,
                          sampleRate_) >= 0) {
      std::vector<Uint8> work(static_cast<std::size_t>(length) *
                              static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
      std::copy_n(buffer, length, work.begin());
      cvt.buf = work.data();
      cvt.len = static_cast<int>(length);
      if (SDL_ConvertAudio(&cvt) == 0) {
        const float* f = reinterpret_cast<const float*>(work.data());
        samples.assign(f, f + cvt.len_cvt / static_cast<int>(sizeof(float)));
      }
    }
    SDL_FreeWAV(buffer);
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
