// The moments a player should feel, in the shipped content: a hit on the player flashes the screen
// and shakes the view plainly, the last cut of a level slows time for a moment that ends by itself
// within a second or two of real time, and the win celebrates (confetti, a fanfare, the result
// panel's entrance).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/ui_image.h"
#include "game/combat/player_health.h"
#include "game/gameloop.h"
#include "game/loader/game_loader.h"
#include "game/screens/hurt_flash.h"
#include "game/screens/register_screen_types.h"
#include "game/sliceable.h"
#include "tests/core/core_test_support.h"

namespace velmora::game {
namespace {

class FeelMoments : public ::testing::Test {
 protected:
  FeelMoments() {
    GameLoader::menuDue = false;
    engine::FeedbackPlayer::OnSound.Add(this, &FeelMoments::Heard);
    engine::FeedbackPlayer::OnParticles.Add(this, &FeelMoments::Seen);
  }
  ~FeelMoments() override {
    engine::FeedbackPlayer::OnSound.RemoveAll(this);
    engine::FeedbackPlayer::OnParticles.RemoveAll(this);
    engine::Time::SetTimeScale(1);
  }
  void Heard(const engine::SoundRequest& r) { sounds.push_back(r.clip); }
  void Seen(const engine::ParticleRequest& r) { particles.push_back(r); }

  void OpenLevel(int buildIndex) {
    ASSERT_TRUE(world.LoadScene(buildIndex));
    world.StepSeconds(1.0);  // the opening blend of the cameras is over
  }

  static engine::Vector3 CameraAt() { return engine::Camera::main()->transform().position(); }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }

  engine::testing::TestWorld world{Options()};
  std::vector<std::string> sounds;
  std::vector<engine::ParticleRequest> particles;
};

TEST_F(FeelMoments, AHitFlashesTheScreenAndShakesTheViewPlainly) {
  OpenLevel(1);
  HurtFlash& flash = *engine::FindObjectOfType<HurtFlash>();
  PlayerHealth& health = *engine::FindObjectOfType<PlayerHealth>();
  EXPECT_EQ(flash.alpha(), 0.0f);
  const engine::Vector3 still = CameraAt();

  ASSERT_TRUE(health.Hurt(1));
  EXPECT_GE(flash.alpha(), 0.4f) << "a red flash over the screen";
  float moved = 0;
  for (int frame = 0; frame < 18; ++frame) {
    world.Step();
    moved = std::max(moved, glm::length(CameraAt() - still));
  }
  // About 20 pixels of the portrait screen from the level camera's distance: a shake one sees.
  EXPECT_GE(moved, 0.6f) << "the view shakes";
  EXPECT_GT(flash.alpha(), 0.0f) << "the flash is still fading";

  world.StepSeconds(1.0);
  EXPECT_EQ(flash.alpha(), 0.0f);
  EXPECT_FALSE(flash.flash->gameObject().activeSelf()) << "hidden between hits";
  EXPECT_LT(glm::length(CameraAt() - still), 0.05f) << "the view settles where it was";
}

TEST_F(FeelMoments, TheLastCutSlowsTimeForAMomentAndTheWinCelebrates) {
  OpenLevel(1);
  Gameloop& loop = *engine::FindObjectOfType<Gameloop>();
  std::vector<Sliceable*> targets;
  for (const auto& t : loop.targets()) targets.push_back(t.Get());
  ASSERT_GE(targets.size(), 2u);
  auto cut = [](Sliceable& s) {
    s.Slice(s.transform().position(), engine::Vector3(0, 1, 0), SliceImpactData{});
  };
  for (std::size_t i = 0; i + 1 < targets.size(); ++i) {
    cut(*targets[i]);
    world.StepSeconds(0.6);
    EXPECT_GT(engine::Time::timeScale(), 0.99f) << "a cut's hit-stop is over at once";
  }
  sounds.clear();
  particles.clear();
  cut(*targets.back());
  ASSERT_TRUE(Gameloop::GameEnded);
  world.Step(6);  // a tenth of a second
  EXPECT_LT(engine::Time::timeScale(), 0.6f) << "slow motion on the last cut";
  const engine::GameObject* panel = engine::GameObject::Find("Result Panel");
  ASSERT_TRUE(panel);
  EXPECT_LT(panel->transform().localScale().x, 0.99f) << "the result panel comes in";

  double slowFor = 0.1;
  while (engine::Time::timeScale() < 0.999f && slowFor < 5.0) {
    world.Step();
    slowFor += 1.0 / 60.0;
  }
  EXPECT_GE(slowFor, 0.3) << "a moment one notices";
  EXPECT_LE(slowFor, 2.0) << "time runs normally again within two seconds of real time";
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f) << "the panel at its own size";

  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "fanfare"), sounds.end());
  int confetti = 0;
  std::vector<engine::Color> colours;
  for (const engine::ParticleRequest& p : particles) {
    if (p.effect != "confetti") continue;
    confetti += p.count;
    colours.push_back(p.color);
  }
  EXPECT_GE(confetti, 100);
  EXPECT_GE(colours.size(), 3u) << "confetti in several of the game's colours";
}

}  // namespace
}  // namespace velmora::game
