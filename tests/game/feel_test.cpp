// The game's feel pieces: what the player hears and sees of the gesture (a catch that goes on as a
// charge, a throw whose whoosh follows its strength), the hit count of a crate, the aim cone's
// look, and the combo words' effects.
#include <gtest/gtest.h>

#include "engine/packages/feedback/sound_switch.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/aim_assist_look.h"
#include "game/combo_popup.h"
#include "game/feedback_on_enable.h"
#include "game/hit_pips.h"
#include "game/sound_toggle.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using test::GameWorld;

constexpr glm::vec2 kTouchPoint{270, 100};

// Records every sound asked for, with its pitch and volume.
struct SoundLog {
  // The sound event is static and outlives this object, so the destructor must unhook the same
  // pointer; otherwise the next sound would call into a destroyed log.
  SoundLog() { engine::FeedbackPlayer::OnSound.Add(this, &SoundLog::On); }
  ~SoundLog() { engine::FeedbackPlayer::OnSound.RemoveAll(this); }
  void On(const engine::SoundRequest& r) { sounds.push_back(r); }
  // Matches the clip, which MakeFeedback sets to the bundle's own name, so a bundle made as
  // "catch" is counted with "catch". The total runs from the last time `sounds` was cleared.
  int count(const std::string& clip) const {
    int n = 0;
    for (const auto& s : sounds) n += s.clip == clip;
    return n;
  }
  std::vector<engine::SoundRequest> sounds;
};

class FeelTest : public ::testing::Test {
 protected:
  FeelTest() {
    // MakePlayer leaves these three bundles unset. The distinct clip names are what let the log
    // tell a plain catch, a catch into a charge and the hum apart.
    c.catchFeedbacks = &test::MakeFeedback(game.world, "catch");
    c.catchIntoChargeFeedbacks = &test::MakeFeedback(game.world, "grab");
    c.chargeFeedbacks = &test::MakeFeedback(game.world, "hum");
    game.world.Step();
  }
  // Members are built in the order they are declared, and that order matters: the world comes
  // first, the joystick and blade must exist before MakePlayer runs, and `c` is bound to the
  // character that MakePlayer returns.
  GameWorld game;
  SoundLog log;
  engine::FixedJoystick* stick = &game.Joystick();
  Slicer* blade = &game.Blade({0, 1, 6});
  GameWorld::Player player = game.MakePlayer({0, 0, 0});
  NonPhysicsCharacter& c = *player.character;
};

TEST_F(FeelTest, ACatchWithTheFingerDownSoundsUnlikeACatchAndStartsTheChargeHum) {
  struct Case {
    const char* what;
    bool fingerDown;
    int catches, grabs, hums;
  };
  // The log is cleared for each case, so the expected counts don't add up across cases. With the
  // finger up, the catch gives 1, 0, 0 and the hum comes only with the later press. With the
  // finger down, the same catch gives 0, 1, 1.
  for (const Case& k : {Case{"finger up: a plain catch", false, 1, 0, 0},
                        Case{"finger down: the catch goes on as a charge", true, 0, 1, 1}}) {
    log.sounds.clear();
    // The finger goes down and a step runs before the blade is given, so the press is already
    // under way when the catch happens.
    if (k.fingerDown) engine::Touch::InjectDown(1, kTouchPoint);
    game.world.Step();
    GameWorld::Give(*blade, *player.catcher);
    EXPECT_EQ(log.count("catch"), k.catches) << k.what;
    EXPECT_EQ(log.count("grab"), k.grabs) << k.what;
    EXPECT_EQ(log.count("hum"), k.hums) << k.what;
    // A press with the blade already in hand hums too; lifting throws and ends the hum.
    if (!k.fingerDown) {
      engine::Touch::InjectDown(1, kTouchPoint);
      game.world.Step();
      EXPECT_EQ(log.count("hum"), 1) << k.what;
    }
    game.world.StepSeconds(0.5);
    engine::Touch::InjectUp(1);
    game.world.Step();
    EXPECT_FALSE(c.IsHoldingSlicer()) << k.what;
    EXPECT_FALSE(c.chargeFeedbacks->IsPlaying()) << k.what << ": the hum stops at the throw";
    // The throw has moved the blade, so it goes back to its starting place, well away from the
    // hand, and the next case's catch comes only from Give.
    blade->gameObject().transform().SetPosition({0, 1, 6});
    game.world.Step();
  }
}

// Throws directly at a chosen strength instead of charging by touch. The pitch is expected to grow
// as base * (1 + rise * strength): 0.8 at strength 0, and 0.8 * 1.75 = 1.4 at strength 1.
TEST_F(FeelTest, TheThrowWhooshRisesWithTheStrength) {
  auto& whoosh = test::MakeFeedback(game.world, "throw");
  whoosh.sounds[0].pitch = 0.8f;
  whoosh.sounds[0].pitchRise = 0.75f;
  whoosh.sounds[0].volumeRise = 0.5f;
  player.thrower->throwFeedbacks = &whoosh;
  std::vector<engine::SoundRequest> heard;
  for (float strength : {0.0f, 0.5f, 1.0f}) {
    log.sounds.clear();
    player.thrower->ThrowSlicer(*blade, strength);
    // This has to be an ASSERT, since back() on an empty vector is undefined. The request is then
    // copied into `heard`, so clearing the log in the next round doesn't lose it.
    ASSERT_EQ(log.count("throw"), 1) << strength;
    heard.push_back(log.sounds.back());
  }
  EXPECT_FLOAT_EQ(heard[0].pitch, 0.8f);
  EXPECT_FLOAT_EQ(heard[2].pitch, 0.8f * 1.75f);
  EXPECT_LT(heard[0].pitch, heard[1].pitch);
  EXPECT_LT(heard[0].volume, heard[1].volume);
  EXPECT_LT(heard[1].volume, heard[2].volume);
}

TEST(HitPips, ShowOneLitPipPerHitToGoAndLeaveWithTheCrate) {
  GameWorld game;
  Sliceable& crate = game.Target("Crate", {0, 1, 0}, 3);
  crate.rigidbody->SetIsKinematic(false);
  std::vector<engine::GameObject*> pips;
  // The crate is switched off while HitPips is added, so the component wakes only once its target
  // and its full row of pips are set.
  crate.gameObject().SetActive(false);
  auto& view = crate.gameObject().AddComponent<HitPips>();
  view.sliceable = &crate;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& pip = game.world.Create("Pip");
    pip.transform().SetParent(&crate.transform(), false);
    pips.push_back(&pip);
    view.pips.emplace_back(&pip);
  }
  crate.gameObject().SetActive(true);
  game.world.Step();
  // Reads each pip's own flag, not whether its parents are active, so only pips that were switched
  // themselves change the number.
  auto lit = [&] {
    int n = 0;
    for (auto* p : pips) n += p->activeSelf();
    return n;
  };
  EXPECT_EQ(lit(), 3);
  // The same impact serves both cuts. Each cut uses up one of the three hits, so the row goes from
  // 3 to 2 to 1 and the crate still has a hit left at the end.
  const SliceImpactData impact{1, 0.5f, 2, 0};
  crate.Slice({0, 1, -1}, {1, 0, 0}, impact);
  game.world.Step();
  EXPECT_EQ(lit(), 2);
  EXPECT_TRUE(pips[0]->activeSelf()) << "the row shrinks from its end";
  EXPECT_FALSE(pips[2]->activeSelf());
  crate.Slice({0, 1, -1}, {1, 0, 0}, impact);
  game.world.Step();
  EXPECT_EQ(lit(), 1);
}

TEST(AimAssistLook, TheConeLooksLikeALockOnOnlyWhileAimAssistIsOn) {
  GameWorld game;
  engine::GameObject& owner = game.world.Create("Thrower");
  SliceThrower* thrower = nullptr;
  SliceCatcher* catcher = nullptr;
  game.Hands(owner, thrower, catcher);
  engine::GameObject& cone = game.world.Create("Cone");
  auto& renderer = cone.AddComponent<engine::MeshRenderer>();
  // The two materials are told apart by address, so the checks below ask which object the renderer
  // holds and not what colour it shows.
  engine::Material on(engine::Color{0, 1, 1, 0.4f}), off(engine::Color{1, 1, 1, 0.1f});
  auto& look = cone.AddComponent<AimAssistLook>();
  look.thrower = thrower;
  look.cone = &renderer;
  look.assistOn = &on;
  look.assistOff = &off;
  game.world.Step();
  EXPECT_EQ(renderer.material(), &off);
  thrower->SetUseAimAssist(true);
  game.world.Step();
  EXPECT_EQ(renderer.material(), &on);
  thrower->SetUseAimAssist(false);
  game.world.Step();
  EXPECT_EQ(renderer.material(), &off);
}

TEST(FeedbackOnEnable, EachShowingPlaysTheEffectOnce) {
  GameWorld game;
  SoundLog log;
  engine::GameObject& word = game.world.Create("Great");
  // Hidden before the component is added, so that it can't be enabled while its feedback is still
  // null.
  word.SetActive(false);
  word.AddComponent<FeedbackOnEnable>().feedback = &test::MakeFeedback(game.world, "combo_great");
  game.world.Step();
  EXPECT_EQ(log.count("combo_great"), 0) << "hidden: silent";
  // No step runs between showing the word and counting, so the sound has to be requested inside
  // SetActive itself. The log isn't cleared here, which is why the second showing brings the count
  // to 2.
  word.SetActive(true);
  word.SetActive(true);  // already shown: nothing again
  EXPECT_EQ(log.count("combo_great"), 1);
  word.SetActive(false);
  word.SetActive(true);
  EXPECT_EQ(log.count("combo_great"), 2);
}

TEST(SoundToggle, WithoutTheFrameworkItFlipsTheSwitchAndTheEffectsFallSilent) {
  GameWorld game;
  SoundLog log;
  engine::GameObject& go = game.world.Create("Sound Switch");
  auto& toggle = go.AddComponent<SoundToggle>();
  auto& effect = test::MakeFeedback(game.world, "cut");
  // The switch is shared by the whole process, so the test first makes sure it is on. Toggling
  // twice leaves it on again for the tests that follow.
  ASSERT_TRUE(engine::SoundSwitch::IsOn());
  toggle.Toggle();
  EXPECT_FALSE(engine::SoundSwitch::IsOn());
  effect.Play();
  EXPECT_EQ(log.count("cut"), 0);
  toggle.Toggle();
  effect.Play();
  EXPECT_EQ(log.count("cut"), 1);
}

// The second cut of a combo puts "x2" over the second target's place on screen; it rises, fades
// and goes. A lone cut shows nothing.
TEST(ComboPopup, ShowsTheCountOverTheCutAndFades) {
  GameWorld game;
  // The screen has the same size as the canvas reference below, so one canvas unit is one pixel
  // and x = 270 is the middle.
  engine::Screen::SetSize(540, 960);
  engine::GameObject& eye = game.world.Create("Camera");
  eye.transform().SetPosition({0, 10, -10});
  // From (0, 10, -10), a 45 degree downward pitch looks straight at the world origin, which keeps
  // both targets in view on either side of the centre.
  eye.transform().SetEulerAngles({45, 0, 0});
  eye.AddComponent<engine::Camera>();
  Sliceable& left = game.Target("Left", {-3, 0.5f, 2});
  Sliceable& right = game.Target("Right", {3, 0.5f, 2});
  game.Target("Last", {0, 0.5f, 6});  // keeps the level from ending
  engine::GameObject& loopObject = game.world.Create("Gameloop");
  auto& loop = loopObject.AddComponent<Gameloop>();
  engine::GameObject& canvas = game.world.Create("Canvas");
  canvas.AddComponent<engine::Canvas>().referenceResolution = {540, 960};
  engine::GameObject& labelObject = game.world.Create("Popup");
  labelObject.transform().SetParent(&canvas.transform());
  auto& rect = labelObject.AddComponent<engine::RectTransform>();
  // Both anchors sit in the parent's lower left corner, so anchoredPosition can be compared with
  // screen pixels.
  rect.anchorMin = rect.anchorMax = {0, 0};
  auto& label = labelObject.AddComponent<engine::Text>();
  auto& popup = canvas.AddComponent<ComboPopup>();
  popup.gameloop = &loop;
  popup.labels.emplace_back(&label);
  game.world.Step();
  EXPECT_FALSE(labelObject.activeSelf());

  const SliceImpactData impact{1, 0.5f, 2, 0};
  left.Slice(left.transform().position(), {1, 0, 0}, impact);
  EXPECT_FALSE(labelObject.activeSelf()) << "one cut is no combo";
  // Taken before the cut, while the target is still whole and in place. The popup is expected one
  // unit above the target's centre.
  const engine::Vector3 expected = engine::Camera::main()->WorldToScreenPoint(
      right.transform().position() + engine::Vector3(0, 1, 0));
  right.Slice(right.transform().position(), {1, 0, 0}, impact);
  ASSERT_TRUE(labelObject.activeSelf());
  EXPECT_EQ(label.text, "x2");
  EXPECT_NEAR(rect.anchoredPosition.x, expected.x, 1.0f) << "over the right-hand target";
  EXPECT_GT(rect.anchoredPosition.x, 270.0f);
  const float startY = rect.anchoredPosition.y;
  // Screen points count y down from the top while the canvas counts up from the bottom, hence the
  // subtraction from the height of 960.
  EXPECT_NEAR(startY, 960.0f - expected.y, 1.0f);
  game.world.StepSeconds(0.35);
  EXPECT_GT(rect.anchoredPosition.y, startY + 10) << "it rises";
  EXPECT_LT(label.color.a, 1.0f) << "and fades";
  // Together with the 0.35 s above this makes 0.85 s since the second cut, by which time the label
  // must have hidden itself.
  game.world.StepSeconds(0.5);
  EXPECT_FALSE(labelObject.activeSelf());
}

}  // namespace
}  // namespace velmora::game
