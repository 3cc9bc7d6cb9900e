// The screens over a shipped level, with the game's services running on a Core over an in-memory
// store: pausing (focus loss, Escape, the button), the lost level and its retry, a recorded win,
// the menu at the start of a run, and the settings panel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/key_input.h"
#include "engine/packages/touch/touch.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/combat/player_health.h"
#include "game/gameloop.h"
#include "game/haptic_toggle.h"
#include "game/loader/game_loader.h"
#include "game/loader/text_link_opener.h"
#include "game/non_physics_character.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/progress/level_goals.h"
#include "game/screens/game_menu.h"
#include "game/screens/level_row.h"
#include "game/screens/level_session.h"
#include "game/screens/pause_controller.h"
#include "game/screens/register_screen_types.h"
#include "game/screens/restart_level.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "tests/core/core_test_support.h"
#include "tests/game/progress/game_core.h"

namespace velmora::game {
namespace {

// Starts the game's services before a level is opened, then lets each test drive the shipped scene
// through its buttons, keys and frames. The store and the two assets live in the fixture, so a
// test can end one Core and start another over the same saved data.
class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest() {
    // Static state carried from test to test: left at true, the menu would open over the next
    // level loaded.
    GameLoader::menuDue = false;
    core = test::StartGameCore(store, settingsAsset, progressAsset);
  }
  ~ScreensTest() override {
    core->Shutdown();
    GameLoader::menuDue = false;
    // A test that stops early while the level is held leaves the time scale at 0, and the next
    // test's clock would then stand still.
    engine::Time::SetTimeScale(1);
  }

  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }
  // Level 1 of the shipped build, past its first frame.
  void Open(int buildIndex = 1) {
    ASSERT_TRUE(world.LoadScene(buildIndex));
    world.Step();
  }
  // The named object must exist and carry a Button, because the result is dereferenced. Tests
  // press the button itself, so the scene's own wiring is what runs.
  static engine::Button& ButtonNamed(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    EXPECT_NE(go, nullptr) << name;
    return *go->GetComponent<engine::Button>();
  }
  // False for an object that is hidden, for one under a hidden parent and for a name that is not
  // found at all. The name itself is therefore confirmed by a check that expects it shown.
  static bool Shown(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go && go->activeInHierarchy();
  }
  // These three search the scene on each call, so after a restart or another Open they give the
  // new scene's object; a reference kept from before would point at a destroyed one.
  PauseController& pause() { return *engine::FindObjectOfType<PauseController>(); }
  NonPhysicsCharacter& player() { return *engine::FindObjectOfType<NonPhysicsCharacter>(); }
  Gameloop& loop() { return *engine::FindObjectOfType<Gameloop>(); }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  // Last member, so it is destroyed first, before the store and the assets it works on.
  std::unique_ptr<Core> core;
};

TEST_F(ScreensTest, LosingFocusHoldsTheLevelAndSavesUntilResumed) {
  Open();
  ASSERT_FALSE(pause().held());
  // A baseline, because opening the level may already have written; the check below is for a
  // further write caused by losing focus.
  const int savesBefore = store.stringWrites;
  const engine::Vector3 start = player().transform().position();

  // No frame is stepped before the checks that follow: the hold has to take effect within the
  // focus call itself.
  world.runtime().SendFocus(false);
  EXPECT_TRUE(pause().held());
  EXPECT_TRUE(Shown("Pause Overlay"));
  EXPECT_FALSE(Shown("Pause Button"));
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_FALSE(player().enabled()) << "no input reaches the player";
  EXPECT_FALSE(engine::FindObjectOfType<engine::FixedJoystick>(true)->enabled());
  EXPECT_GT(store.stringWrites, savesBefore) << "the Core's pause step saved";
  // Frames go on running during the two seconds, but each adds its length times a scale of 0, so
  // the time can be compared exactly.
  const double held = engine::Time::time();
  world.StepSeconds(2);
  EXPECT_DOUBLE_EQ(engine::Time::time(), held) << "game time stands still";

  ButtonNamed("Resume Button").Press();
  EXPECT_FALSE(pause().held());
  EXPECT_FALSE(Shown("Pause Overlay"));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(player().enabled());
  // Resuming alone does not advance the clock; it takes one frame for the time to pass the held
  // value.
  world.Step();
  EXPECT_GT(engine::Time::time(), held);
  // Compared with the place before the hold, so neither the pause nor the first frame after it may
  // move the player.
  EXPECT_EQ(player().transform().position(), start);
}

TEST_F(ScreensTest, EscapeAndTheButtonPauseAndEscapeResumes) {
  Open();
  // The same key pauses when the level runs and resumes when it is held, each time without a frame
  // in between.
  engine::KeyInput::Press(engine::Key::Escape);
  EXPECT_TRUE(Shown("Pause Overlay"));
  engine::KeyInput::Press(engine::Key::Escape);
  EXPECT_FALSE(Shown("Pause Overlay"));
  EXPECT_FALSE(pause().held());

  ButtonNamed("Pause Button").Press();
  EXPECT_TRUE(pause().held());
  // The menu takes the overlay's place without letting the level go in between; Play below is what
  // releases it.
  ButtonNamed("Menu Button").Press();
  EXPECT_TRUE(Shown("Menu"));
  EXPECT_FALSE(Shown("Pause Overlay"));
  EXPECT_TRUE(pause().held()) << "the menu keeps the level held";
  // Losing focus would normally bring up the pause overlay; with the menu open the level is held
  // already and the overlay must stay away.
  world.runtime().SendFocus(false);
  EXPECT_FALSE(Shown("Pause Overlay")) << "the menu stays in front";
  ButtonNamed("Play Button").Press();
  EXPECT_FALSE(Shown("Menu"));
  EXPECT_FALSE(pause().held());
}

TEST_F(ScreensTest, ALostLevelOffersTryAgainWhichStartsItFreshAndRecordsNothing) {
  Open();
  // A handle turns false once its object is destroyed, so it can show later that the first
  // Gameloop is gone; a plain reference could not be tested that way.
  engine::Handle<Gameloop> first(loop());
  PlayerHealth& health = *engine::FindObjectOfType<PlayerHealth>();
  health.Kill();
  EXPECT_TRUE(loop().lost());
  EXPECT_FALSE(Shown("Lost Screen")) << "a moment passes before the screen";
  // The screen is absent right after the loss and present one second later, so its delay must lie
  // between the two.
  world.StepSeconds(1);
  ASSERT_TRUE(Shown("Lost Screen"));
  engine::KeyInput::Press(engine::Key::Escape);
  EXPECT_FALSE(Shown("Pause Overlay")) << "the lost screen is the way on";

  ButtonNamed("Try Again Button").Press();
  // Two frames let the reload finish: the old scene goes and the new one starts before anything is
  // looked up.
  world.Step();
  world.Step();
  EXPECT_FALSE(first) << "the old attempt is gone";
  EXPECT_EQ(world.runtime().activeScene().buildIndex(), 1);
  EXPECT_FALSE(loop().lost());
  // A static member, so reloading the scene does not reset it by itself; left true, the new
  // attempt would begin as an ended one.
  EXPECT_FALSE(Gameloop::GameEnded);
  EXPECT_EQ(engine::FindObjectOfType<PlayerHealth>()->currentHealth, 5);
  EXPECT_FALSE(Shown("Lost Screen"));
  EXPECT_EQ(GameProgress::Running()->Find("level_1"), nullptr) << "a loss is never a win";
}

TEST_F(ScreensTest, AWinIsRecordedWithItsStarsAndComparedOnTheVictoryScreen) {
  // Both passes share one Core, so the progress of the first win is still there when the second is
  // recorded and compared with it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt == 0 ? "first win" : "second win");
    Open();
    // Level 1's par time lies between the two waits: 30 s misses its star and gives two, 5 s meets
    // it and gives three.
    world.StepSeconds(attempt == 0 ? 30 : 5);  // slower than par the first time
    // The list is copied first, as cutting a target can change the loop's own list during the
    // walk.
    const std::vector<engine::Handle<Sliceable>> targets = loop().targets();
    for (const auto& t : targets)
      t->Slice(t->transform().position(), {0, 1, 0}, SliceImpactData{1, 0, 1, 0});
    ASSERT_TRUE(loop().won());
    const LevelSession& session = *engine::FindObjectOfType<LevelSession>();
    // The result is there only once a win has been recorded, so it is checked before being read
    // through below.
    ASSERT_TRUE(session.result());
    const LevelProgress* kept = GameProgress::Running()->Find("level_1");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->won);
    EXPECT_EQ(kept->bestCombo, 3) << "three cuts in one call are one combo";
    const std::string shown =
        engine::GameObject::Find("Result Text")->GetComponent<engine::Text>()->text;
    if (attempt == 0) {
      EXPECT_TRUE(session.result()->firstWin);
      EXPECT_EQ(session.run()->stars, 2) << "no throws, but over the par time";
      EXPECT_NE(shown.find("FIRST CLEAR"), std::string::npos) << shown;
    } else {
      // 5 s beats the kept 30 s and three stars beat two, so both flags are set. The record
      // already holds the three stars, while the text still names the old best, 30.0 s, for
      // comparison.
      EXPECT_TRUE(session.result()->fasterTime);
      EXPECT_TRUE(session.result()->moreStars);
      EXPECT_EQ(kept->stars, 3);
      EXPECT_NE(shown.find("NEW BEST"), std::string::npos) << shown;
      EXPECT_NE(shown.find("best 30.0 s"), std::string::npos) << shown;
    }
    EXPECT_TRUE(Shown("Result Panel"));
  }
}

TEST_F(ScreensTest, TheLevelListCountsThrowsInWords) {
  // No bestCombo is given in either win, hence the "combo 0" in the expected texts.
  GameProgress::Running()->RecordWin({.level = "level_3", .time = 20, .throws = 5, .stars = 2});
  GameProgress::Running()->RecordWin({.level = "level_1", .time = 5, .throws = 1, .stars = 3});
  // Set before the level opens, since the menu decides at the start of the level whether to show
  // itself.
  GameLoader::menuDue = true;
  Open();
  const GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  ASSERT_EQ(menu.rows().size(), 8u);
  // Rows are indexed in build order, one less than the build index: row 2 is level_3 and row 0 is
  // level_1, wherever the chapters place them on screen. The two wins cover the plural, 5 throws,
  // and the singular, 1 throw.
  EXPECT_EQ(menu.rows()[2]->detail->text, "best 20.0 s  |  5 throws  |  combo 0");
  EXPECT_EQ(menu.rows()[0]->detail->text, "best 5.0 s  |  1 throw  |  combo 0");
}

TEST_F(ScreensTest, TheMenuOpensOverTheFirstLevelOfARunAndListsEveryLevel) {
  GameProgress::Running()->RecordWin({.level = "level_3", .time = 20, .throws = 5, .stars = 2});
  GameLoader::menuDue = true;
  Open();
  EXPECT_TRUE(Shown("Menu"));
  EXPECT_TRUE(pause().held());
  const GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  ASSERT_EQ(menu.rows().size(), 8u);
  for (const auto& row : menu.rows()) {
    SCOPED_TRACE(row->buildIndex());
    // An equality, so it checks both ways: the row of level 3 must be open, and the other seven
    // must be locked.
    EXPECT_EQ(row->button->interactable, row->buildIndex() == 3) << "only won levels replay";
  }
  EXPECT_EQ(menu.rows()[2]->stars->text, "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x86");

  // Choosing a row loads its scene, which needs the two frames below. The level that comes up must
  // run freely, with neither the menu nor its hold carried over.
  menu.rows()[2]->button->Press();
  world.Step();
  world.Step();
  EXPECT_EQ(world.runtime().activeScene().buildIndex(), 3);
  EXPECT_FALSE(Shown("Menu")) << "the menu opens once per run";
  EXPECT_FALSE(pause().held());
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

// Top to bottom on the menu: each chapter's heading, then its levels, chapter after chapter, as
// the shipped chapter list orders them; every level of the build once.
TEST_F(ScreensTest, TheLevelListShowsTheChaptersInOrderEachHeadingOverItsLevels) {
  GameLoader::menuDue = true;
  Open();
  const GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  // Vertical UI positions grow upwards, so a thing further down the list has the smaller y.
  auto y = [](const engine::GameObject& go) {
    return go.GetComponent<engine::RectTransform>()->anchoredPosition.y;
  };
  // The expected order on screen, by level key: 2 + 1 + 2 + 3 makes the eight rows of the menu.
  // Changing the shipped chapter list means changing this table as well.
  const std::vector<std::pair<std::string, std::vector<std::string>>> shipped{
      {"CHAPTER 1  FIRST CUTS", {"level_1", "combat_chain_reaction"}},
      {"CHAPTER 2  BANK SHOTS", {"level_2"}},
      {"CHAPTER 3  HARD HITS", {"combat_crossfire", "level_3"}},
      {"CHAPTER 4  ENEMIES", {"level_4", "combat_keep_away", "level_5"}}};
  ASSERT_EQ(menu.headings().size(), shipped.size());
  ASSERT_EQ(menu.rows().size(), 8u);
  // Higher than any real position, so the first heading passes the comparison. From then on it
  // holds the y of the last thing checked, and it is not reset between chapters: a heading must
  // also stand below the last row of the chapter before it.
  float above = 1e9f;
  std::size_t listed = 0;
  for (std::size_t c = 0; c < shipped.size(); ++c) {
    const engine::GameObject& heading = *menu.headings()[c];
    EXPECT_TRUE(heading.activeInHierarchy());
    const std::string& text = heading.GetComponent<engine::Text>()->text;
    // rfind from position 0 finds the text only at the very start, so this is a prefix test and
    // the heading may go on after its title.
    EXPECT_EQ(text.rfind(shipped[c].first, 0), 0u) << text;
    EXPECT_LT(y(heading), above) << text;
    above = y(heading);
    for (const std::string& key : shipped[c].second) {
      // Looked up by key because the rows come in build order, not in the order they are shown.
      const LevelRow* row = nullptr;
      for (const auto& r : menu.rows())
        if (r && LevelKey(r->buildIndex()) == key) row = r.Get();
      ASSERT_NE(row, nullptr) << key;
      EXPECT_LT(y(row->gameObject()), above) << key;
      above = y(row->gameObject());
      ++listed;
    }
  }
  // No row can be counted twice, since each y had to be strictly lower than the one before. Equal
  // counts therefore mean that no row is missing from the chapters.
  EXPECT_EQ(listed, menu.rows().size());
}

TEST_F(ScreensTest, SettingsWriteThroughAndTheHapticSwitchFollowsThem) {
  Open();
  ButtonNamed("Pause Button").Press();
  ButtonNamed("Menu Button").Press();
  ButtonNamed("Settings Button").Press();
  ASSERT_TRUE(Shown("Settings"));
  EXPECT_FALSE(Shown("Aim Assist Row")) << "level 1 has no aim assist";

  GameSettings& settings = *GameSettings::Running();
  // Read from the running settings rather than assumed, so the test holds whatever the default is;
  // one press must take off a tenth.
  const float volume = settings.volume();
  ButtonNamed("Down").Press();
  EXPECT_NEAR(settings.volume(), volume - 0.1f, 1e-5);
  // The switch is found through its row, as several toggles share the panel.
  auto& sound = *engine::GameObject::Find("Sound Row")->GetComponentInChildren<engine::Toggle>();
  sound.SetIsOn(false);
  EXPECT_FALSE(settings.soundOn());

  auto& haptics =
      *engine::GameObject::Find("Haptics Row")->GetComponentInChildren<engine::Toggle>();
  haptics.SetIsOn(false);
  EXPECT_FALSE(settings.haptics());
  // Two switches stand for one setting. The panel's change must reach the HUD's, and the HUD's
  // toggle below must come back to both the setting and the panel.
  EXPECT_FALSE(HapticToggle::toggled()) << "the HUD's switch follows";
  engine::FindObjectOfType<HapticToggle>()->Toggle();
  EXPECT_TRUE(settings.haptics()) << "and the HUD's switch writes back";
  EXPECT_TRUE(haptics.isOn);

  ButtonNamed("Reset Button").Press();
  EXPECT_TRUE(Shown("Confirm"));
  // Recorded while the question is open, so there is something to erase: Cancel must leave it in
  // place and Confirm must remove it.
  GameProgress::Running()->RecordWin({.level = "level_1", .time = 9, .throws = 3, .stars = 3});
  ButtonNamed("Cancel Button").Press();
  EXPECT_NE(GameProgress::Running()->Find("level_1"), nullptr) << "kept when not confirmed";
  ButtonNamed("Reset Button").Press();
  ButtonNamed("Confirm Button").Press();
  EXPECT_EQ(GameProgress::Running()->Find("level_1"), nullptr);
}

TEST_F(ScreensTest, TheAimAssistSettingStartsTheLevelsSwitch) {
  // Set before the level opens, because the level's switch takes its starting position from the
  // setting.
  GameSettings::Running()->SetAimAssist(true);
  Open(5);  // the Gauntlet offers aim assist
  auto* toggle = engine::GameObject::Find("Aim Assist Toggle")->GetComponent<engine::Toggle>();
  EXPECT_TRUE(toggle->isOn);
  // The switch's look is not enough: the thrower the player uses must have taken the setting too.
  EXPECT_TRUE(player().thrower->UseAimAssist());
  toggle->SetIsOn(false);
  EXPECT_FALSE(GameSettings::Running()->aimAssist());
}

TEST_F(ScreensTest, TheConsentPopUpSaysWhereATappedLinkWentOrThatNoBrowserOpened) {
  std::vector<std::string> opened;
  bool browserOpens = true;
  // The opener is held outside the test and captures two locals by reference, so it is cleared at
  // the end before they go out of scope. Its return value says whether a browser opened, which the
  // test flips for the second tap.
  engine::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return browserOpens;
  });
  // No level is opened in this test, so the touch and UI systems are asked for here, before the
  // pop-up is created.
  engine::TouchSystem::Of(world.runtime());
  engine::UiSystem::Of(world.runtime());
  const auto popupTemplate =
      world.runtime().content().LoadTemplate("templates/consent_popup.json");
  ASSERT_TRUE(popupTemplate) << popupTemplate.error;
  engine::Instantiate(*popupTemplate.value);
  world.Step();
  engine::GameObject* privacy = engine::GameObject::Find("Privacy Text");
  ASSERT_NE(privacy, nullptr);
  const auto& text = *privacy->GetComponent<engine::Text>();
  const std::string url = text.linkInfo().at(0).GetLinkID();
  // A negative x means that no glyph of the link was found; the loop otherwise leaves the centre
  // of its last glyph, a point surely on the link.
  glm::vec2 onLink{-1, -1};
  for (const auto& g : text.Layout().glyphs)
    if (g.link == 0) onLink = g.box.center();
  ASSERT_GE(onLink.x, 0);
  auto& note = *engine::GameObject::Find("Link Note")->GetComponent<engine::Text>();
  EXPECT_EQ(note.text, "");

  // As a finger taps it: down and up over the link.
  auto tap = [&] {
    // Down and up fall in separate frames, so the UI sees a press and then a release at the same
    // point.
    engine::Touch::InjectDown(0, onLink);
    world.Step();
    engine::Touch::InjectUp(0);
    world.Step();
  };
  tap();
  // The whole list is compared, so one tap must open the address exactly once.
  EXPECT_EQ(opened, std::vector<std::string>{url});
  EXPECT_EQ(note.text, TextLinkOpener::NoteText(url, true));
  EXPECT_NE(note.text.find(url), std::string::npos);

  browserOpens = false;
  tap();
  // The opener is still asked on the second tap; its refusal changes the note, not the attempt.
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(note.text, TextLinkOpener::NoteText(url, false));
  EXPECT_NE(note.text.find(url), std::string::npos) << "the address, to type in by hand";
  engine::Application::SetUrlOpener({});
  engine::Touch::ReleaseAll();
}

TEST_F(ScreensTest, TheVolumeBarGreysWhileTheSoundIsOff) {
  Open();
  ButtonNamed("Pause Button").Press();
  ButtonNamed("Menu Button").Press();
  ButtonNamed("Settings Button").Press();
  auto& fill = *engine::GameObject::Find("Fill")->GetComponent<engine::UiImage>();
  auto& value = *engine::GameObject::Find("Value")->GetComponent<engine::Text>();
  // Kept to compare exactly at the end: turning the sound back on must restore the original
  // colour, not a faded version of it.
  const engine::Color on = fill.color;
  // Changed on the settings directly, not through the panel's switch, so the bar has to follow the
  // setting itself, and without a frame in between.
  GameSettings::Running()->SetSoundOn(false);
  EXPECT_NE(fill.color, on);
  EXPECT_LT(fill.color.a, 0.5f);
  EXPECT_LT(value.color.a, 0.5f);
  EXPECT_NEAR(fill.fillAmount, GameSettings::Running()->volume(), 1e-5)
      << "the level it returns to";
  GameSettings::Running()->SetSoundOn(true);
  EXPECT_EQ(fill.color, on);
}

// The music's row: its switch and its volume write through; its bar greys while the music is off
// and while all sound is (the music is silent then too), and keeps the level it returns to.
TEST_F(ScreensTest, TheMusicRowsWriteThroughAndTheirBarGreysWhileTheMusicIsSilent) {
  Open();
  ButtonNamed("Pause Button").Press();
  ButtonNamed("Menu Button").Press();
  ButtonNamed("Settings Button").Press();
  GameSettings& settings = *GameSettings::Running();
  engine::GameObject& row = *engine::GameObject::Find("Music Volume Row");
  // Searches within the music row, as the sound's volume row has buttons of the same name and a
  // scene-wide search could press the wrong one.
  auto button = [&](const char* name) -> engine::Button& {
    for (engine::Button* b : row.GetComponentsInChildren<engine::Button>())
      if (b->gameObject().name() == name) return *b;
    ADD_FAILURE() << name;
    return *row.GetComponentInChildren<engine::Button>();
  };
  // Found by path below the row, for the same reason: "Fill" and "Value" are not unique on the
  // panel.
  auto& fill = *row.transform().Find("Bar/Fill")->gameObject().GetComponent<engine::UiImage>();
  auto& value = *row.transform().Find("Value")->gameObject().GetComponent<engine::Text>();
  const float volume = settings.musicVolume();
  const float soundVolume = settings.volume();
  button("Up").Press();
  EXPECT_NEAR(settings.musicVolume(), volume + 0.1f, 1e-5);
  EXPECT_FLOAT_EQ(settings.volume(), soundVolume) << "the sound's own volume stays";
  // Rounded, not cut off: a float a hair below 0.6 times 100 would otherwise read 59% instead of
  // 60%.
  EXPECT_EQ(value.text, std::to_string(static_cast<int>(std::lround(settings.musicVolume() * 100))) + "%");
  // One step up and two down leave the volume a tenth below where it began.
  button("Down").Press();
  button("Down").Press();
  EXPECT_NEAR(settings.musicVolume(), volume - 0.1f, 1e-5);
  EXPECT_NEAR(fill.fillAmount, settings.musicVolume(), 1e-5);

  const engine::Color on = fill.color;
  auto& music = *engine::GameObject::Find("Music Row")->GetComponentInChildren<engine::Toggle>();
  music.SetIsOn(false);
  EXPECT_FALSE(settings.musicOn());
  EXPECT_TRUE(settings.soundOn()) << "the sound stays on";
  EXPECT_LT(fill.color.a, 0.5f);
  EXPECT_NEAR(fill.fillAmount, settings.musicVolume(), 1e-5) << "the level it returns to";
  music.SetIsOn(true);
  EXPECT_EQ(fill.color, on);
  // The music has two reasons to be silent, its own switch and the sound's. Either one greys the
  // bar, but turning all sound off must not move the music switch.
  settings.SetSoundOn(false);
  EXPECT_LT(fill.color.a, 0.5f) << "no music while all sound is off";
  EXPECT_TRUE(music.isOn) << "its own switch keeps its place";
  settings.SetSoundOn(true);
  EXPECT_EQ(fill.color, on);
}

TEST_F(ScreensTest, StarRulesShowWhichAreMetAndWhichMissed) {
  GameLoader::menuDue = false;
  Open();
  LevelSession& session = *engine::FindObjectOfType<LevelSession>();
  // The expected texts are built from the level's own goals, so new par values do not break this
  // test.
  const LevelGoals& goals = *LevelGoals::Find();
  // Past the time of the second star, before any throw: that one is out of reach already.
  world.StepSeconds(goals.parTime + 1);
  pause().Pause();
  const std::string paused =
      engine::GameObject::Find("Goals")->GetComponent<engine::Text>()->text;
  // Judged with no throws and the win still open. Game time stands still during the pause, so
  // elapsed() gives the same figure the overlay was written from.
  EXPECT_EQ(paused, goals.RulesText(goals.Judge(session.elapsed(), 0, false)));
  EXPECT_NE(paused.find("\xE2\x9C\x97"), std::string::npos) << "a cross for the missed time";
  EXPECT_EQ(paused.find("\xE2\x9C\x93"), std::string::npos) << "nothing is met before the win";
  pause().Resume();

  const std::vector<engine::Handle<Sliceable>> targets = loop().targets();
  for (const auto& t : targets)
    t->Slice(t->transform().position(), {0, 1, 0}, SliceImpactData{1, 0, 1, 0});
  ASSERT_TRUE(loop().won());
  const std::string result =
      engine::GameObject::Find("Result Text")->GetComponent<engine::Text>()->text;
  // The same figures judged as a win: the win itself is met, the time is missed by about a second,
  // and the throws are met because the targets were cut without any.
  const auto states = goals.Judge(session.elapsed(), session.throws(), true);
  EXPECT_EQ(states[0], GoalState::Met);
  EXPECT_EQ(states[1], GoalState::Missed);
  EXPECT_EQ(states[2], GoalState::Met);
  EXPECT_NE(result.find(goals.RulesText(states)), std::string::npos) << result;
}

TEST_F(ScreensTest, ALevelNotWonYetSaysWhatBringsItUp) {
  GameLoader::menuDue = true;
  Open();
  const GameMenu& menu = *engine::FindObjectOfType<GameMenu>();
  ASSERT_FALSE(menu.rows().empty());
  EXPECT_EQ(menu.rows()[0]->detail->text, LevelRow::kNotWonText);
  // A check on the wording itself, so that a later change of the text cannot bring the word back.
  EXPECT_EQ(std::string(LevelRow::kNotWonText).find("PLAY"), std::string::npos)
      << "PLAY goes on with the level behind the menu, not to this one";
}

// A save that no longer decodes is kept aside, not lost; the player is told so once per run.
TEST_F(ScreensTest, ARunStartedOverAnUnreadableSaveSaysSoOnceAndTheOkButtonDismissesIt) {
  Open();
  EXPECT_FALSE(Shown("Save Notice")) << "a sound save says nothing";
  // Gives the run something to save, so that there is a stored slot to damage.
  GameProgress::Running()->RecordWin({.level = "level_1", .time = 12, .throws = 3, .stars = 1});
  // Both slots damaged: the next run starts over them.
  SecureStorage& storage = core->save().Secure();
  for (int slot = 0; slot <= 1; ++slot) {
    const std::string key = storage.SlotKey(slot);
    // An empty slot is left alone: writing to it would turn a slot that was never used into a
    // damaged one.
    if (!store.GetString(key).empty()) store.SetString(key, "damaged" + store.GetString(key));
  }
  // Comes before the new Core starts, because the assignment below destroys the old one only after
  // its successor is running. `storage` belongs to the old Core and is not used from here on.
  core->Shutdown();
  core = test::StartGameCore(store, settingsAsset, progressAsset);
  // Makes sure the damage was noticed at start; without it, a missing notice below could not be
  // told from a save that still decoded.
  ASSERT_TRUE(core->save().Secure().StartedOverUndecodableSave());

  Open();
  EXPECT_TRUE(Shown("Save Notice"));
  ButtonNamed("Save Notice Button").Press();
  EXPECT_FALSE(Shown("Save Notice"));
  // Another level under the same Core, and so the same run: the dismissed notice must not return
  // with the new scene.
  Open(2);
  EXPECT_FALSE(Shown("Save Notice")) << "once a run";
}

}  // namespace
}  // namespace velmora::game
