/*
 * Turns clip names into sample buffers, cached by name, and plays them through the mixer. Without
 * a device, Advance pulls the mix and measures it. The two soundtrack loops are remembered by
 * name, which decides between a volume change and a cross-fade. Close ends the voices and forgets
 * those names, so it comes first whenever the output is opened again.
 */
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
  // Must come before offline_ is set, because Close clears it.
  Close();
  folder_ = soundsFolder;
  offline_ = true;
  sampleRate_ = sampleRate;
  channels_ = 1;
  mixer_.SetSampleRate(sampleRate);
  // Cached clips were made for the earlier folder and sample rate.
  clips_.clear();
  peak_ = 0;
  clipped_ = 0;
  framesMixed_ = 0;
  owed_ = 0;
}

void AudioOutput::Advance(double seconds) {
  if (!offline_) return;
  // Fractions carry over: 0.01 s at 22050 Hz is 220.5 frames, so one call mixes 220 and the next
  // 221.
  owed_ += seconds * sampleRate_;
  const auto frames = static_cast<std::int64_t>(owed_);
  if (frames <= 0) return;
  owed_ -= static_cast<double>(frames);
  scratch_.resize(static_cast<std::size_t>(frames));
  mixer_.Mix(scratch_.data(), static_cast<int>(frames), 1);
  for (float s : scratch_) {
    peak_ = std::max(peak_, std::abs(s));
    clipped_ += std::abs(s) >= 0.999f;
    levelPeak_ = std::max(levelPeak_, std::abs(s));
    levelSquares_ += static_cast<double>(s) * s;
  }
  levelSamples_ += frames;
  framesMixed_ += frames;
}

// Returns the figures gathered since the last call and resets them; peak_ and clipped_ run on
// separately. With no samples the rms is 0, which avoids dividing by zero.
AudioOutput::Level AudioOutput::TakeLevel() {
  Level level;
  level.samples = levelSamples_;
  level.peak = levelPeak_;
  level.rms =
      levelSamples_ > 0
          ? static_cast<float>(std::sqrt(levelSquares_ / static_cast<double>(levelSamples_)))
          : 0.0f;
  levelSquares_ = 0;
  levelPeak_ = 0;
  levelSamples_ = 0;
  return level;
}

void AudioOutput::SetVolume(float volume) {
  // A setting of 0.5 gives a master volume of 0.3.
  mixer_.masterVolume = kMasterVolume * std::clamp(volume, 0.0f, 1.0f);
  if (volume <= 0) mixer_.StopAllBut(kMusicOwner, kAmbienceOwner);
}

void AudioOutput::SetMusicVolume(float volume) {
  mixer_.musicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioOutput::SetSoundtrack(const std::string& music, float musicVolume,
                                const std::string& ambience, float ambienceVolume) {
  SetLoop(kMusicOwner, music_, music, musicVolume, AudioMixer::Bus::Music);
  SetLoop(kAmbienceOwner, ambience_, ambience, ambienceVolume, AudioMixer::Bus::Effects);
}

void AudioOutput::SetLoop(std::int64_t owner, std::string& current, const std::string& clip,
                          float volume, AudioMixer::Bus bus) {
  // Restarting the same clip would break the loop, so only its volume changes. Two empty names
  // also end here, with no voice to change.
  if (clip == current) {
    mixer_.SetOwnerVolume(owner, volume);
    return;
  }
  // Must precede Play: the new voice has the same owner and would otherwise be faded out too.
  mixer_.FadeOut(owner, kSoundtrackFade);
  current = clip;
  if (!clip.empty()) mixer_.Play(owner, Load(clip), volume, 1.0f, true, bus, kSoundtrackFade);
}

void AudioOutput::Close() {
  mixer_.StopAll();
  // With the names cleared, the next SetSoundtrack starts its loops anew instead of setting the
  // volume of voices that are gone.
  music_.clear();
  ambience_.clear();
  offline_ = false;
  // Zero when offline or never opened; closeDevice_ is called only for a real device.
  if (device_ == 0) return;
  closeDevice_(device_);
  device_ = 0;
}

void AudioOutput::Play(std::int64_t owner, const std::string& clip, float volume, float pitch,
                       bool loop) {
  mixer_.Play(owner, Load(clip), volume, pitch, loop);
}

// Returns the same shared buffer for a name each time, which the mixer relies on, since it
// compares clips by pointer. Synthesized sounds are cached as well, so a file added later is not
// noticed until the cache is cleared, and a read warning appears once per name until then.
AudioMixer::Clip AudioOutput::Load(const std::string& clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
  std::vector<float> samples;
  const std::filesystem::path file = folder_ / (clip + ".wav");
  std::error_code ec;
  if (!folder_.empty() && std::filesystem::exists(file, ec)) {
    std::string error;
    if (std::optional<std::vector<float>> read = ReadWavMono(file, sampleRate_, error)) {
      samples = std::move(*read);
    }
    if (samples.empty()) {
      std::string line = file.string();
      line += " could not be read";
      Debug::Write(LogType::Warning, "Audio", line);
    }
  }
  // Covers a missing file as well as one that gave no samples.
  if (samples.empty()) samples = SynthesizeSound(clip, sampleRate_);
  auto made = std::make_shared<const std::vector<float>>(std::move(samples));
  clips_.emplace(clip, made);
  return made;
}

}  // namespace velmora::engine
