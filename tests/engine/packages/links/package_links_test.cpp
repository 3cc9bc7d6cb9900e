// The feedback player's sounds reach the sound device through the links, and stop with them.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_output.h"
#include "engine/game_object.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/links/package_links.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

TEST(PackageLinks, PlaysTheFeedbackPlayersSoundsAndStopsThem) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
  testing::TestWorld world;
  AudioOutput audio;
  if (platform::Result<void> opened = audio.Open({}); !opened) GTEST_SKIP() << opened.error();
  PackageLinks links;
  links.AttachAudio(audio);
  GameObject& go = world.Create("Feedback");
  auto& feedback = go.AddComponent<FeedbackPlayer>();
  SoundFeedback sound;
  sound.clip = "hit";
  sound.loop = true;
  feedback.sounds.push_back(sound);
  feedback.Play();
  EXPECT_EQ(audio.mixer().voiceCount(), 1u);
  feedback.Stop();
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
  links.ReleaseAudio(audio);
  feedback.Play();  // released: no longer listening
  EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

}  // namespace
}  // namespace velmora::engine
