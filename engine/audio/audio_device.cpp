#include "engine/audio/audio_output.h"

// The sound device: the one part of the audio output that needs SDL.

#include <SDL.h>

namespace velmora::engine {
namespace {

void Callback(void* userdata, Uint8* stream, int bytes) {
  auto* self = static_cast<AudioOutput*>(userdata);
  const int channels = 2;  // opened without channel changes: SDL converts from stereo if needed
  self->mixer().Mix(reinterpret_cast<float*>(stream),
                    bytes / static_cast<int>(sizeof(float)) / channels, channels);
}

void CloseDevice(std::uint32_t device) {
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

platform::Result<void> AudioOutput::Open(const std::filesystem::path& soundsFolder) {
  Close();
  folder_ = soundsFolder;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return platform::Fail(std::string("audio could not start: ") + SDL_GetError());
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
    std::string error = std::string("no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return platform::Fail(std::move(error));
  }
  sampleRate_ = have.freq;
  channels_ = have.channels;
  mixer_.SetSampleRate(sampleRate_);
  clips_.clear();
  closeDevice_ = &CloseDevice;
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

}  // namespace velmora::engine
