#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/sound_synth.h"

namespace velmora::engine {
namespace {

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

TEST(SoundSynth, EveryRecipeIsAudibleBoundedAndRepeatable) {
  const char* clips[] = {"throw",     "Hit",     "slice_big", "catch",  "bounce",
                         "explosion", "victory", "charge",    "unknown"};
  std::vector<std::vector<float>> made;
  for (const char* clip : clips) {
    std::vector<float> s = SynthesizeSound(clip, 48000);
    EXPECT_GT(s.size(), 48000u / 50) << clip << ": at least 20 ms";
    EXPECT_LT(s.size(), 48000u * 2) << clip << ": short effects";
    EXPECT_GT(Peak(s), 0.5f) << clip;
    EXPECT_LE(Peak(s), 1.0f) << clip;
    EXPECT_LT(std::abs(s.front()), 0.05f) << clip << ": starts without a click";
    EXPECT_EQ(s, SynthesizeSound(clip, 48000)) << clip;
    made.push_back(std::move(s));
  }
  for (std::size_t i = 1; i < made.size(); ++i) EXPECT_NE(made[i], made[i - 1]) << clips[i];
  // The same sound at another rate lasts as long.
  EXPECT_NEAR(SynthesizeSound("catch", 22050).size() / 22050.0, made[3].size() / 48000.0, 0.002);
}

TEST(AudioMixer, MixesVoicesWithVolumePitchLoopAndStop) {
  AudioMixer mixer;
  mixer.masterVolume = 1.0f;
  auto ramp =
      std::make_shared<const std::vector<float>>(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
  mixer.Play(1, ramp, 0.5f, 1.0f, false);
  std::vector<float> out(12);
  mixer.Mix(out.data(), 6, 2);
  const std::vector<float> expected{0.05f, 0.05f, 0.1f, 0.1f, 0.15f, 0.15f, 0.2f, 0.2f, 0, 0, 0, 0};
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
  EXPECT_EQ(mixer.voiceCount(), 0u) << "a finished voice is dropped";

  mixer.Play(2, ramp, 1.0f, 2.0f, false);  // twice as fast: every other sample
  std::vector<float> mono(4);
  mixer.Mix(mono.data(), 4, 1);
  EXPECT_EQ(mono, (std::vector<float>{0.1f, 0.3f, 0, 0}));

  mixer.Play(3, ramp, 1.0f, 1.0f, true);
  mixer.Play(4, ramp, 1.0f, 1.0f, true);
  mixer.Mix(mono.data(), 4, 1);
  mixer.Mix(mono.data(), 4, 1);
  EXPECT_FLOAT_EQ(mono[3], 0.8f) << "two loops add up and keep going";
  mixer.Stop(3);
  mixer.Mix(mono.data(), 4, 1);
  EXPECT_FLOAT_EQ(mono[0], 0.1f);
  mixer.Stop(4);
  EXPECT_EQ(mixer.voiceCount(), 0u);

  // Loud sums are clipped, and too many voices push out the oldest.
  auto loud = std::make_shared<const std::vector<float>>(std::vector<float>(8, 0.9f));
  for (std::size_t i = 0; i < AudioMixer::kMaxVoices + 5; ++i)
    mixer.Play(10, loud, 1.0f, 1.0f, true);
  EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
  mixer.Mix(mono.data(), 4, 1);
  EXPECT_FLOAT_EQ(mono[0], 1.0f);
  mixer.Play(11, nullptr, 1, 1, false);  // nothing to play: ignored
  EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
}

}  // namespace
}  // namespace velmora::engine
