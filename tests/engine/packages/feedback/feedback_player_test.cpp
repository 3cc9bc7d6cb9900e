#include "engine/packages/feedback/feedback_player.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/preferences.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// Records what reaches the hooks, in order, as short words.
class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The haptics switch is kept in the shared preferences, so they are reset before and after
    // each test; one test below turns the switch off.
    Preferences::ResetShared();
    FeedbackPlayer::OnSound.Add(this, &FeedbackTest::Sound);
    FeedbackPlayer::OnParticles.Add(this, &FeedbackTest::Particles);
    FeedbackPlayer::OnStop.Add(this, &FeedbackTest::Stopped);
    Haptics::OnPulse.Add(this, &FeedbackTest::Pulse);
  }
  void TearDown() override {
    // The hooks are static and hold a pointer to this fixture, so they must let go of it before it
    // is destroyed.
    FeedbackPlayer::OnSound.RemoveAll(this);
    FeedbackPlayer::OnParticles.RemoveAll(this);
    FeedbackPlayer::OnStop.RemoveAll(this);
    Haptics::OnPulse.RemoveAll(this);
    Preferences::ResetShared();
  }
  void Sound(const SoundRequest& r) { events_.push_back("sound:" + r.clip); }
  void Particles(const ParticleRequest& r) {
    events_.push_back("particles:" + r.effect);
    lastParticlePosition_ = r.position;
  }
  void Stopped(std::int64_t) { events_.push_back("stop"); }
  void Pulse(const HapticPulse&) { events_.push_back("haptic"); }

  // As a member, the world exists before SetUp adds the listeners and outlives TearDown, which
  // removes them.
  testing::TestWorld world_{{.registerTypes = {&RegisterFeedbackTypes}}};
  std::vector<std::string> events_;
  Vector3 lastParticlePosition_{0.0f};
};

TEST_F(FeedbackTest, PlayStartsEachEffectAfterItsDelay) {
  auto& brain = world_.Create("Main Camera").AddComponent<CameraBrain>();
  world_.Create("cam").AddComponent<VirtualCamera>();
  GameObject& go = world_.Create("target");
  go.transform().SetPosition({1, 2, 3});
  auto& player = go.AddComponent<FeedbackPlayer>();
  player.sounds.push_back({.clip = "slice"});
  player.particles.push_back({.effect = "sparks", .offset = {0, 1, 0}, .delay = 0.2f});
  player.haptics.push_back({.type = HapticType::Medium, .delay = 0.1f});
  player.cameraShakes.push_back({.amplitude = 0.3f, .duration = 0.2f});
  world_.Step();

  player.Play();
  // No step has run since Play, so an effect without a delay must start inside the call.
  EXPECT_EQ(events_, (std::vector<std::string>{"sound:slice"}));
  EXPECT_EQ(brain.ActiveShakeCount(), 1);
  EXPECT_TRUE(player.IsPlaying());
  world_.StepSeconds(0.25);
  // Events come in order of delay, 0.1 s before 0.2 s, although the particles were added first.
  EXPECT_EQ(events_, (std::vector<std::string>{"sound:slice", "haptic", "particles:sparks"}));
  // The object's position (1, 2, 3) plus the effect's offset (0, 1, 0).
  EXPECT_EQ(lastParticlePosition_, Vector3(1, 3, 3));
  world_.StepSeconds(0.6);  // the particles' lifetime ends 0.8 s after Play
  EXPECT_FALSE(player.IsPlaying());

  Haptics::SetActive(false);  // the player's switch drops pulses
  events_.clear();
  player.Play();
  world_.StepSeconds(0.3);
  EXPECT_EQ(events_, (std::vector<std::string>{"sound:slice", "particles:sparks"}));
}

TEST_F(FeedbackTest, RepeatedPunchesNeverDriftFromTheRestScale) {
  GameObject& text = world_.Create("combo text");
  text.transform().SetLocalScale({2, 2, 2});
  auto& player = text.AddComponent<FeedbackPlayer>();
  player.scalePunches.push_back({.punch = {0.5f, 0.5f, 0.5f}, .duration = 0.3f, .vibrato = 4});
  world_.Step();
  for (int i = 0; i < 5; ++i) {
    player.Play();
    // Three frames are 0.05 s of a 0.3 s punch, so each new Play finds the scale already
    // displaced. Taking that as the rest scale would add an error every time.
    world_.Step(3);  // play again in mid-punch
  }
  EXPECT_NE(text.transform().localScale(), Vector3(2, 2, 2));
  world_.StepSeconds(0.4);
  EXPECT_EQ(text.transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(FeedbackTest, StopCancelsPendingEffectsAndEndsPunchesAndLoops) {
  GameObject& go = world_.Create("charge");
  auto& player = go.AddComponent<FeedbackPlayer>();
  player.sounds.push_back({.clip = "hum", .loop = true});
  player.sounds.push_back({.clip = "late", .delay = 0.5f});
  player.scalePunches.push_back({.punch = {1, 1, 1}, .duration = 1.0f});
  world_.Step();
  player.Play();
  world_.StepSeconds(0.2);
  EXPECT_NE(go.transform().localScale(), Vector3(1, 1, 1));
  player.Stop();
  EXPECT_EQ(go.transform().localScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(player.IsPlaying());
  // Runs past the 0.5 s delay of "late", which must not sound any more. The single stop event
  // belongs to the looping hum.
  world_.StepSeconds(1.0);
  EXPECT_EQ(events_, (std::vector<std::string>{"sound:hum", "stop"}));
}

TEST_F(FeedbackTest, AHookThatStopsThePlayerCancelsTheRestOfThatFrame) {
  GameObject& go = world_.Create("hit");
  auto& player = go.AddComponent<FeedbackPlayer>();
  player.sounds.push_back({.clip = "first", .delay = 0.1f});
  player.sounds.push_back({.clip = "second", .delay = 0.1f});
  world_.Step();
  // The fixture's listener was added earlier and still records "first". Both sounds are due in the
  // same frame, so the player must notice the stop between them. The lambda refers to locals and
  // is removed by id before they go.
  const auto id = FeedbackPlayer::OnSound.Add([&](const SoundRequest& r) {
    if (r.clip == "first") player.Stop();
  });
  player.Play();
  world_.StepSeconds(0.3);
  FeedbackPlayer::OnSound.Remove(id);
  EXPECT_EQ(events_, (std::vector<std::string>{"sound:first", "stop"}));
}

TEST_F(FeedbackTest, SlowMotionEndsOnRealTimeEvenWhenThePlayerIsHidden) {
  auto& manager = world_.Create("time").AddComponent<TimeScaleManager>();
  manager.approachRate = 0.0f;  // exact values for the test
  GameObject& go = world_.Create("victory");
  auto& player = go.AddComponent<FeedbackPlayer>();
  player.slowMotion.push_back({.timeScale = 0.1f, .duration = 0.5f});
  world_.Step();
  player.Play();
  go.SetActive(false);
  world_.Step();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
  // At a scale of 0.1 game time would advance only 0.06 s here, far short of the 0.5 s duration,
  // so the end has to be measured in real time.
  world_.StepSeconds(0.6);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(manager.TargetTimeScale(), 1.0f);
}

TEST_F(FeedbackTest, DestroyingAPlayerThatHoldsSlowMotionEndsIt) {
  GameObject& go = world_.Create("bullet time");
  auto& player = go.AddComponent<FeedbackPlayer>();
  player.slowMotion.push_back({.timeScale = 0.3f, .duration = 0.0f});  // until stopped
  world_.Step();
  player.Play();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);  // no manager: set directly
  Object::Destroy(go);
  // The scale is read after a step, once the destruction has been carried out.
  world_.Step();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// A loop ends with its player (a scene left at full charge, its hum still going); a player of
// one-shot effects that goes lets them finish.
TEST_F(FeedbackTest, DestroyingAPlayerEndsItsLoopButLetsOneShotsFinish) {
  GameObject& charged = world_.Create("charged");
  auto& hum = charged.AddComponent<FeedbackPlayer>();
  hum.sounds.push_back({.clip = "hum", .loop = true});
  GameObject& cut = world_.Create("cut");
  auto& sparks = cut.AddComponent<FeedbackPlayer>();
  sparks.sounds.push_back({.clip = "cut"});
  sparks.particles.push_back({.effect = "burst"});
  world_.Step();
  hum.Play();
  sparks.Play();
  events_.clear();
  Object::Destroy(cut);
  world_.Step();
  EXPECT_TRUE(events_.empty()) << "the sparks fly on";
  Object::Destroy(charged);
  world_.Step();
  EXPECT_EQ(events_, (std::vector<std::string>{"stop"})) << "the hum ends";
}

// A cut's short hit-stop and the win's longer slow motion start together (the last cut): the
// hit-stop ending, or its target being destroyed with it, leaves the win's slow motion running,
// and time runs normally once the last of them ended.
TEST_F(FeedbackTest, OverlappingSlowMotionsHoldTheSlowestUntilTheLastEnds) {
  auto& manager = world_.Create("time").AddComponent<TimeScaleManager>();
  manager.approachRate = 0.0f;
  GameObject& target = world_.Create("target");
  auto& hitStop = target.AddComponent<FeedbackPlayer>();
  hitStop.slowMotion.push_back({.timeScale = 0.05f, .duration = 0.1f});
  auto& win = world_.Create("victory").AddComponent<FeedbackPlayer>();
  win.slowMotion.push_back({.timeScale = 0.35f, .duration = 0.8f});
  world_.Step();
  hitStop.Play();
  win.Play();
  world_.Step();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f) << "the slowest holds time";
  Object::Destroy(target);  // the cut target goes at the end of the frame, hit-stop and all
  world_.Step(2);           // the manager takes the new target in its next frame
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.35f) << "the win's slow motion goes on";
  world_.StepSeconds(0.8);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

  // The same with the hit-stop ending by itself.
  auto& hitStop2 = world_.Create("target 2").AddComponent<FeedbackPlayer>();
  hitStop2.slowMotion.push_back({.timeScale = 0.05f, .duration = 0.1f});
  world_.Step();
  hitStop2.Play();
  win.Play();
  world_.Step(12);  // a fifth of a second of real time
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.35f);
  world_.Step(42);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace velmora::engine
