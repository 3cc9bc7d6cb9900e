#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/music_synth.h"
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

  // Too many voices push out the oldest (distinct clips: the same clip is limited sooner).
  auto loud = std::make_shared<const std::vector<float>>(std::vector<float>(8, 0.9f));
  std::vector<AudioMixer::Clip> distinct;
  for (std::size_t i = 0; i < AudioMixer::kMaxVoices + 5; ++i) {
    distinct.push_back(std::make_shared<const std::vector<float>>(*loud));
    mixer.Play(10, distinct.back(), 1.0f, 1.0f, true);
  }
  EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
  mixer.Play(11, nullptr, 1, 1, false);  // nothing to play: ignored
  EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
  // Their sum (21.6) is held under the ceiling from its first sample on, never clipped.
  mixer.Mix(mono.data(), 4, 1);
  for (float v : mono) EXPECT_LE(v, AudioMixer::kCeiling + 1e-6f);
  EXPECT_GT(mono[0], 0.8f);
}

TEST(AudioMixer, TheSameClipAgainAtOnceMergesAndNeverStacksPastItsLimit) {
  const int rate = 1000;  // 50 frames of cool-down
  AudioMixer mixer(rate);
  mixer.masterVolume = 1.0f;
  auto cut = std::make_shared<const std::vector<float>>(std::vector<float>(400, 0.1f));
  std::vector<float> out(10);
  struct Case {
    const char* what;
    int plays;           // plays of `cut` in one go
    int framesBetween;   // mixed between two plays
    std::size_t voices;  // voices after them
    float firstSample;   // of the next mix
  };
  const Case cases[] = {
      {"ten cuts in one frame are one voice at the loudest volume", 10, 0, 1, 0.1f},
      {"apart by less than the cool-down: still one", 2, 40, 1, 0.1f},
      {"apart by more: each its own voice, up to the limit", 5, 60,
       AudioMixer::kMaxVoicesPerClip, 0.05f * (AudioMixer::kMaxVoicesPerClip - 1) + 0.1f},
  };
  for (const Case& c : cases) {
    mixer.StopAll();
    std::vector<float> gap(static_cast<std::size_t>(std::max(c.framesBetween, 1)));
    for (int i = 0; i < c.plays; ++i) {
      mixer.Play(1, cut, i == c.plays - 1 ? 1.0f : 0.5f, 1.0f, false);
      if (c.framesBetween > 0 && i + 1 < c.plays) mixer.Mix(gap.data(), c.framesBetween, 1);
    }
    EXPECT_EQ(mixer.voiceCount(), c.voices) << c.what;
    mixer.Mix(out.data(), 10, 1);
    EXPECT_NEAR(out[0], c.firstSample, 1e-5f) << c.what;
  }
  // Another clip is not held back by this one's cool-down.
  mixer.StopAll();
  auto bounce = std::make_shared<const std::vector<float>>(std::vector<float>(400, 0.2f));
  mixer.Play(1, cut, 1, 1, false);
  mixer.Play(1, bounce, 1, 1, false);
  EXPECT_EQ(mixer.voiceCount(), 2u);
}

// A busy frame of the game: a combo of cuts, a barrel going off beside them, the blade bouncing,
// the combo word and the victory jingle, forty sounds asked for in one frame as the feedback
// players ask for them. A second of what a player would hear stays loud but never clips.
TEST(AudioOutput, ASecondOfABusyFrameStaysInRange) {
  AudioOutput audio;
  audio.OpenOffline({});
  const char* bundle[] = {"cut", "cut_heavy", "combo_great", "bounce", "explosion", "victory",
                          "throw", "catch", "projectile_hit"};
  for (int i = 0; i < 40; ++i) audio.Play(i + 1, bundle[i % std::size(bundle)], 1.0f, 1.0f, false);
  EXPECT_LE(audio.mixer().voiceCount(), std::size(bundle)) << "one voice per clip at once";
  for (int frame = 0; frame < 60; ++frame) audio.Advance(1.0 / 60.0);
  EXPECT_NEAR(audio.secondsMixed(), 1.0, 1e-3);
  EXPECT_GT(audio.peak(), 0.3f) << "still plainly audible";
  EXPECT_LE(audio.peak(), AudioMixer::kCeiling + 1e-4f);
  EXPECT_EQ(audio.clippedSamples(), 0);
}

TEST(AudioOutput, TheVolumeScalesTheMixAndNoneEndsEverySound) {
  AudioOutput audio;
  audio.OpenOffline({});
  audio.Play(1, "hum", 1.0f, 1.0f, true);
  const float full = audio.mixer().masterVolume;
  audio.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(audio.mixer().masterVolume, full * 0.5f);
  EXPECT_EQ(audio.mixer().voiceCount(), 1u);
  audio.SetVolume(0.0f);
  EXPECT_EQ(audio.mixer().voiceCount(), 0u) << "a running loop goes quiet at once";
}

// The soundtrack's loops play on repeat: the step from their last sample to their first is no
// bigger than the steps inside them, so the seam makes no click. Each chapter's piece is its own.
TEST(SoundSynth, TheLoopsHaveNoSeamAndEveryPieceIsItsOwn) {
  std::vector<std::vector<float>> loops;
  for (int piece = 1; piece <= kMusicPieces; ++piece)
    loops.push_back(SynthesizeSound("music_chapter_" + std::to_string(piece), 48000));
  loops.push_back(SynthesizeSound("ambience", 48000));
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const std::vector<float>& s = loops[i];
    ASSERT_GT(s.size(), 48000u * 6) << i << ": a loop of several seconds";
    float largestStep = 0;
    double squares = 0;
    for (std::size_t k = 1; k < s.size(); ++k) {
      largestStep = std::max(largestStep, std::abs(s[k] - s[k - 1]));
      squares += static_cast<double>(s[k]) * s[k];
    }
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << i;
    EXPECT_LE(Peak(s), 1.0f) << i;
    EXPECT_GT(std::sqrt(squares / static_cast<double>(s.size())), 0.05) << i << ": not a whisper";
  }
  for (std::size_t i = 1; i < kMusicPieces; ++i) EXPECT_NE(loops[i], loops[i - 1]) << i;
  EXPECT_EQ(SynthesizeSound("music_chapter_5", 48000), loops[0]) << "the pieces go round";
}

TEST(AudioMixer, TheMusicBusHasItsOwnVolumeAndVoicesFadeInAndOut) {
  AudioMixer mixer(1000);
  mixer.masterVolume = 1.0f;
  auto ones = std::make_shared<const std::vector<float>>(std::vector<float>(4000, 1.0f));
  mixer.Play(1, ones, 0.5f, 1.0f, true, AudioMixer::Bus::Music);
  mixer.Play(2, ones, 0.25f, 1.0f, true, AudioMixer::Bus::Effects);
  mixer.musicVolume = 0.5f;
  std::vector<float> out(10);
  mixer.Mix(out.data(), 10, 1);
  EXPECT_FLOAT_EQ(out[9], 0.5f * 0.5f + 0.25f) << "music scaled, effects not";
  mixer.musicVolume = 0.0f;
  mixer.Mix(out.data(), 10, 1);
  EXPECT_FLOAT_EQ(out[9], 0.25f) << "the music off leaves the effects";
  mixer.StopAll();

  // In over 0.1 s (100 frames), out over 0.1 s, then gone.
  mixer.musicVolume = 1.0f;
  mixer.Play(3, ones, 0.5f, 1.0f, true, AudioMixer::Bus::Music, 0.1f);
  std::vector<float> fade(200);
  mixer.Mix(fade.data(), 200, 1);
  EXPECT_NEAR(fade[49], 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(fade[150], 0.5f);
  mixer.FadeOut(3, 0.1f);
  mixer.Play(3, ones, 0.5f, 1.0f, true, AudioMixer::Bus::Music, 0.1f);  // the next one comes in
  mixer.Mix(fade.data(), 200, 1);
  EXPECT_NEAR(fade[49], 0.5f, 0.015f) << "a crossfade keeps the level";
  EXPECT_EQ(mixer.voiceCount(), 1u) << "the faded voice is gone";
}

TEST(AudioOutput, TheSoundtrackPlaysOnAcrossRequestsAndOutlastsSilence) {
  AudioOutput audio;
  audio.OpenOffline({}, 8000);
  audio.SetSoundtrack("music_chapter_1", 0.5f, "ambience", 0.1f);
  audio.Advance(2.0);
  EXPECT_EQ(audio.mixer().voiceCount(), 2u);
  // The same clips asked for again (the next level of the chapter): nothing starts anew.
  audio.SetSoundtrack("music_chapter_1", 0.4f, "ambience", 0.1f);
  audio.Advance(0.1);
  EXPECT_EQ(audio.mixer().voiceCount(), 2u);
  // Another chapter: the new piece fades in over the old, which then ends.
  audio.SetSoundtrack("music_chapter_2", 0.5f, "ambience", 0.1f);
  EXPECT_EQ(audio.mixer().voiceCount(), 3u);
  audio.Advance(AudioOutput::kSoundtrackFade + 0.1);
  EXPECT_EQ(audio.mixer().voiceCount(), 2u);
  // The sound switched off ends the effects but keeps the loops, silent, for when it returns.
  audio.Play(7, "hum", 1.0f, 1.0f, true);
  audio.SetVolume(0.0f);
  EXPECT_EQ(audio.mixer().voiceCount(), 2u);
  audio.TakeLevel();
  audio.Advance(0.5);
  EXPECT_EQ(audio.TakeLevel().peak, 0.0f);
  audio.SetVolume(1.0f);
  audio.Advance(0.5);
  EXPECT_GT(audio.TakeLevel().rms, 0.01f);
  audio.SetSoundtrack("", 0, "", 0);
  audio.Advance(AudioOutput::kSoundtrackFade + 0.1);
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

}  // namespace
}  // namespace velmora::engine
