// What a player hears on each screen, measured on the mix a headless run makes (the offline mixer
// under the same feedback players, soundtrack and sound switch as a window's device): no screen is
// digital silence, the music's switch silences the music and leaves the effects and the ambience,
// and its volume scales it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/offline_audio.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/packages/feedback/sound_switch.h"
#include "engine/packages/feedback/soundtrack.h"
#include "engine/packages/links/package_links.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "game/gameloop.h"
#include "game/loader/game_loader.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/screens/game_menu.h"
#include "game/screens/pause_controller.h"
#include "game/screens/register_screen_types.h"
#include "tests/core/core_test_support.h"
#include "tests/game/progress/game_core.h"

namespace velmora::game {
namespace {

// About -50 dB of full scale: quiet, but a player hears it; digital silence is far below.
constexpr float kAudible = 0.003f;

class Soundscape : public ::testing::Test {
 protected:
  Soundscape() {
    GameLoader::menuDue = false;
    engine::Soundtrack::Stop();
    core = test::StartGameCore(store, settingsAsset, progressAsset);
    audio = &world.runtime().AddSystem<engine::OfflineAudio>(std::filesystem::path());
    links.AttachAudio(audio->output());
  }
  ~Soundscape() override {
    links.ReleaseAudio(audio->output());
    core->Shutdown();
    engine::Soundtrack::Stop();
    engine::SoundSwitch::Set(true, 1.0f);
    engine::SoundSwitch::SetMusic(true, 1.0f);
    engine::Time::SetTimeScale(1);
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }

  // The level of what is mixed over the next `seconds` (after the frames already stepped).
  engine::AudioOutput::Level Listen(double seconds) {
    audio->output().TakeLevel();
    world.StepSeconds(seconds);
    return audio->output().TakeLevel();
  }

  void ExpectHeard(const std::string& screen) {
    // Past the soundtrack's fade-in of a screen just opened, the steady sound of the screen.
    world.StepSeconds(0.5);
    const engine::AudioOutput::Level level = Listen(1.0);
    EXPECT_GE(level.rms, kAudible) << screen << ": rms " << level.rms << ", peak " << level.peak;
    // What each screen measured, for whoever listens next (--gtest_output=json).
    RecordProperty(screen, std::to_string(20.0 * std::log10(std::max(level.rms, 1e-9f))) + " dBFS");
    EXPECT_GT(level.samples, 40000) << screen;
  }

  void OpenLevel(int buildIndex) {
    ASSERT_TRUE(world.LoadScene(buildIndex));
    world.Step(3);
  }

  Gameloop& loop() { return *engine::FindObjectOfType<Gameloop>(); }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  std::unique_ptr<Core> core;
  engine::OfflineAudio* audio = nullptr;
  engine::PackageLinks links;
};

TEST_F(Soundscape, NoScreenIsSilent) {
  const auto popup = world.runtime().content().LoadTemplate("templates/consent_popup.json");
  ASSERT_TRUE(popup) << popup.error;
  engine::GameObject& shown = engine::Instantiate(*popup.value);
  world.Step();
  ExpectHeard("the consent pop-up");
  engine::Object::Destroy(shown);

  OpenLevel(1);
  ExpectHeard("level 1");
  GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  menu.Open();
  ExpectHeard("the menu");
  menu.OpenSettings();
  ExpectHeard("settings");
  menu.Play();
  PauseController& pause = *engine::FindObjectOfType<PauseController>();
  pause.Pause();
  ExpectHeard("pause");
  pause.Resume();
  loop().TriggerDefeat();
  ExpectHeard("the lost screen");

  OpenLevel(1);
  loop().TriggerVictory();
  ExpectHeard("the victory");
}

TEST_F(Soundscape, TheMusicSwitchSilencesTheMusicAloneAndItsVolumeScalesIt) {
  OpenLevel(1);
  GameSettings& settings = *GameSettings::Running();
  settings.SetMusicVolume(0.8f);
  world.StepSeconds(1.5);
  // Whole passes of the chord cycle, so that the windows hold the same music at every volume.
  constexpr double kWindow = 10.0;
  const float loud = Listen(kWindow).rms;
  settings.SetMusicVolume(0.4f);
  const float half = Listen(kWindow).rms;
  settings.SetMusicOn(false);
  const float off = Listen(kWindow).rms;

  EXPECT_GE(off, kAudible * 0.5f) << "the ambience plays on without the music";
  EXPECT_LT(off, loud * 0.5f) << "the switch takes the music away";
  EXPECT_LT(off, half);
  EXPECT_LT(half, loud);
  // Power adds up: the music's share at 0.8 is four times its share at 0.4.
  const float ratio = (loud * loud - off * off) / (half * half - off * off);
  EXPECT_NEAR(ratio, 4.0f, 1.0f) << "loud " << loud << ", half " << half << ", off " << off;

  // An effect still sounds with the music off: the pause button's click.
  auto* button = engine::GameObject::Find("Pause Button")->GetComponent<engine::Button>();
  audio->output().TakeLevel();
  button->Press();
  world.StepSeconds(0.06);
  const engine::AudioOutput::Level click = audio->output().TakeLevel();
  EXPECT_GT(click.rms, off * 2.0f) << "the click is heard over the ambience";

  settings.SetMusicOn(true);
  EXPECT_TRUE(engine::SoundSwitch::MusicOn());
  EXPECT_FLOAT_EQ(engine::SoundSwitch::MusicVolume(), 0.4f);
}

TEST_F(Soundscape, TheSoundSwitchSilencesEverythingAndTheMusicComesBackWithIt) {
  OpenLevel(1);
  world.StepSeconds(1.5);
  GameSettings& settings = *GameSettings::Running();
  settings.SetSoundOn(false);
  const engine::AudioOutput::Level quiet = Listen(1.0);
  EXPECT_EQ(quiet.peak, 0.0f) << "sound off is silence";
  settings.SetSoundOn(true);
  world.StepSeconds(0.2);
  EXPECT_GE(Listen(1.0).rms, kAudible) << "the music and the ambience play on when it returns";
}

// Each chapter has its own piece: a level of another chapter changes the music, one of the same
// chapter keeps it playing.
TEST_F(Soundscape, EachChapterHasItsOwnMusic) {
  OpenLevel(1);
  const std::string first = engine::Soundtrack::Current().music;
  EXPECT_FALSE(first.empty());
  OpenLevel(6);  // the chain reaction, in the first chapter too
  EXPECT_EQ(engine::Soundtrack::Current().music, first);
  OpenLevel(2);
  EXPECT_NE(engine::Soundtrack::Current().music, first);
  EXPECT_FALSE(engine::Soundtrack::Current().ambience.empty());
}

}  // namespace
}  // namespace velmora::game
