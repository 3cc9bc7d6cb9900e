// The game's kept data: settings and per-level progress as framework services with their own
// save blocks, through a Core over an in-memory preference store, restarted as a player would.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/packages/feedback/sound_switch.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/progress/level_goals.h"
#include "game/progress/register_progress_types.h"
#include "persistence/serialization_utility.h"
#include "tests/core/core_test_support.h"
#include "tests/game/progress/game_core.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora::game {
namespace {

// A Core with the two services, over one store that outlives every start of the game.
class KeptDataTest : public ::testing::Test {
 protected:
  KeptDataTest() {
    // Records are written through the process's registry.
    RegisterProgressTypes(platform::TypeRegistry::Default());
    // The tests below expect these values as the asset's own, and one of them matches a log text
    // that spells out 0.6, so a change here has to be made there too. Fields not named here keep
    // the type's defaults, such as aim assist off and the Hold gesture.
    settingsAsset.settings = SettingsDefaults{.soundOn = true, .volume = 0.6f, .haptics = false};
  }
  ~KeptDataTest() override {
    // A test that ended with Quit() has left core null. For the others the Core is shut down here,
    // in the destructor's body, while the store, the world and the two service objects are still
    // alive.
    if (core) Quit();
  }

  // One start of the game: a new Core over the same store and the same assets.
  void Start() {
    // The right side is built and initialised before the assignment destroys an old Core, so core
    // has to be null on entry. Otherwise two Cores would hold the same store and the same two
    // services at once.
    core = test::StartGameCore(store, settingsAsset, progressAsset, backupSlots);
    ASSERT_TRUE(core->IsInitialized());
  }
  // The orderly end of a run: OnQuit() first, then destruction. Tests that play a killed process
  // call core.reset() alone, which skips OnQuit(). Needs a started Core, and leaves core null for
  // the next Start().
  void Quit() {
    core->OnQuit();
    core.reset();
  }
  void Restart() {
    Quit();
    Start();
  }
  // Looks the running service up on each call instead of using settingsAsset directly, so a lambda
  // that calls this again after a restart reaches the service of the new run. Valid only between
  // Start() and the end of that run, since the pointer is dereferenced unchecked.
  GameSettings& settings() { return *GameSettings::Running(); }
  GameProgress& progress() { return *GameProgress::Running(); }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{testing::CoreWorldOptions()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  // Declared after the store and the two services, which it is given by address: members are
  // destroyed in reverse order, so the Core goes before them.
  std::unique_ptr<Core> core;
  // Read by each Start(), so a test that wants another number sets it before its first Start().
  int backupSlots = 1;
};

TEST_F(KeptDataTest, SettingsStartFromTheAssetAndAreKeptAcrossARestart) {
  Start();
  EXPECT_TRUE(settings().soundOn());
  EXPECT_FLOAT_EQ(settings().volume(), 0.6f);
  EXPECT_FALSE(settings().haptics());
  EXPECT_FALSE(settings().aimAssist());

  int changes = 0;
  settings().Changed.Add([&] { ++changes; });
  settings().SetSoundOn(false);
  settings().SetVolume(1.7f);  // clamped
  settings().SetHaptics(true);
  settings().SetAimAssist(true);
  settings().SetAimAssist(true);  // no change, no event
  // Five setter calls follow the subscription that count towards this: sound, volume, haptics and
  // the first aim assist call each change a value, and the repeated aim assist call does not,
  // which gives 4.
  EXPECT_EQ(changes, 4);
  EXPECT_FLOAT_EQ(settings().volume(), 1.0f);

  Restart();
  EXPECT_FALSE(settings().soundOn());
  EXPECT_FLOAT_EQ(settings().volume(), 1.0f);
  EXPECT_TRUE(settings().haptics());
  EXPECT_TRUE(settings().aimAssist());
  EXPECT_FALSE(settings().IsDirtySaveData()) << "a loaded block is written again only on change";
}

// What the player hears follows the kept setting: the engine's sound switch (which the effects
// and the mix read) takes the stored value at start, after each change and after a restart.
TEST_F(KeptDataTest, TheSoundSwitchFollowsTheKeptSoundSetting) {
  Start();
  EXPECT_TRUE(engine::SoundSwitch::IsOn());
  EXPECT_FLOAT_EQ(engine::SoundSwitch::Volume(), 0.6f);
  settings().SetSoundOn(false);
  EXPECT_FALSE(engine::SoundSwitch::IsOn());
  settings().SetVolume(0.3f);
  EXPECT_FLOAT_EQ(engine::SoundSwitch::Volume(), 0.3f);
  // The switch is static and outlives the Core. Without this overwrite it would still hold off and
  // 0.3 from the lines above, and the checks after the restart would pass even if starting applied
  // nothing.
  engine::SoundSwitch::Set(true, 1.0f);  // as a fresh process would start
  Restart();
  EXPECT_FALSE(engine::SoundSwitch::IsOn()) << "kept across a restart";
  EXPECT_FLOAT_EQ(engine::SoundSwitch::Volume(), 0.3f);
  // Back to on and full volume, because the switch is shared by the whole process and would carry
  // this test's values into the next one.
  settings().SetSoundOn(true);
  settings().SetVolume(1.0f);
}

TEST_F(KeptDataTest, ABlockWrittenInAPauseSurvivesAKill) {
  Start();
  settings().SetVolume(0.25f);
  progress().RecordWin({.level = "level_2", .time = 30, .throws = 5, .bestCombo = 2, .stars = 2});
  core->OnPause(true);  // the save the platform's pause gets
  core.reset();         // killed: no quit, no shutdown save
  Start();
  EXPECT_FLOAT_EQ(settings().volume(), 0.25f);
  ASSERT_NE(progress().Find("level_2"), nullptr);
  EXPECT_EQ(progress().Find("level_2")->stars, 2);
}

TEST_F(KeptDataTest, WinsResetsAndSettingsAreSavedAtOnceAndSurviveAKill) {
  // The cases run in order over one store, so each builds on what the last one kept: the reset
  // means something only because the first case has left level_3 won. The volume and the switch
  // are set to values other than the asset's, so a default cannot pass for a kept value.
  const struct {
    const char* name;
    std::function<void()> change;
    std::function<bool()> kept;
  } cases[] = {
      {"a won level",
       [this] {
         progress().RecordWin({"level_3", 30, 5, 2, 2});
       },
       [this] { return progress().IsWon("level_3"); }},
      {"a reset of the progress", [this] { progress().Reset(); },
       [this] { return !progress().IsWon("level_3"); }},
      {"a volume", [this] { settings().SetVolume(0.25f); },
       [this] { return settings().volume() == 0.25f; }},
      {"a switch", [this] { settings().SetHaptics(true); },
       [this] { return settings().haptics(); }},
  };
  for (const auto& c : cases) {
    Start();
    // Counted after Start(), so that writes made while starting do not pass for the write the
    // change itself must cause.
    const int writes = store.stringWrites;
    c.change();
    EXPECT_GT(store.stringWrites, writes) << c.name;
    core.reset();  // killed: no pause, no quit, no auto-save
    Start();
    EXPECT_TRUE(c.kept()) << c.name;
    // Leaves core null for the next case's Start(); what the case kept stays in the store.
    Quit();
  }
}

TEST_F(KeptDataTest, AVolumeThatIsNoVolumeIsNotTaken) {
  const struct {
    float stored;
    float read;
  } cases[] = {
      {0.4f, 0.4f},
      {std::numeric_limits<float>::quiet_NaN(), 0.6f},  // the asset's default
      {std::numeric_limits<float>::infinity(), 0.6f},
      {-0.5f, 0.6f},
      {1.5f, 0.6f},
  };
  // The block is handed straight to a service of its own, with no Core or store involved. A stored
  // volume outside 0 to 1 is replaced by the default, not clamped as in SetVolume: 1.5 reads as
  // 0.6 here, while a call with 1.7 gives 1.0.
  for (const auto& c : cases) {
    SettingsRecord record;
    record.volume = c.stored;
    GameSettings service;
    service.settings = settingsAsset.settings;
    testing::LogCapture log;
    service.LoadSaveDataWrapper(
        SaveDataWrapper(SerializationUtility::SerializeToBase64(record), 1));
    EXPECT_EQ(service.volume(), c.read) << c.stored;
    // One error is due for each row whose value was replaced. 0.4 equals what is read, so none is
    // expected; NaN compares unequal to everything, so its row expects one like the other bad
    // values.
    EXPECT_EQ(log.Errors("is not from 0 to 1; the default 0.6 is used"), c.read == c.stored ? 0 : 1)
        << c.stored;
  }
  // The asset's own default is checked too, and a NaN set later is refused.
  GameSettings service;
  // With the asset's volume unusable as well, the last resort is the type's own default, which is
  // taken from SettingsDefaults{} so that the check follows it if it changes.
  service.settings.volume = std::numeric_limits<float>::quiet_NaN();
  service.CreateNewSaveData();
  EXPECT_EQ(service.volume(), SettingsDefaults{}.volume);
  testing::LogCapture log;
  service.SetVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(service.volume(), SettingsDefaults{}.volume);
  EXPECT_EQ(log.Errors("SetVolume: a volume of NaN"), 1);
}

TEST_F(KeptDataTest, TheBlocksGoRoundTheBackupSlotsWithTheRestOfTheSave) {
  backupSlots = 2;
  Start();
  for (int win = 1; win <= 4; ++win) {  // saves go round the three slots more than once
    SCOPED_TRACE(win);
    // The times fall (39, 38, 37, 36 s) so that each win is a new best and gets stored, and the
    // volume differs each round too. A restart that picked up an older slot in round 2 would show
    // 39 s and 0.1 instead of 38 s and 0.2.
    progress().RecordWin({"level_1", 40.0f - win, 8, 1, 1});
    settings().SetVolume(0.1f * win);
    ASSERT_TRUE(core->save().SaveGame());
    Restart();
    ASSERT_NE(progress().Find("level_1"), nullptr);
    EXPECT_FLOAT_EQ(progress().Find("level_1")->bestTime, 40.0f - win);
    EXPECT_FLOAT_EQ(settings().volume(), 0.1f * win);
  }
}

TEST_F(KeptDataTest, AWinMergesIntoTheBestsAndSaysWhatItBeat) {
  // Each best is merged by itself, so the kept record can mix several runs. In "faster only" the
  // run of 35.5 s, 10 throws, combo 1 and 1 star changes just the time, giving 35.5 s, 8 throws,
  // combo 3 and 2 stars. A tie beats nothing, and beating one best is enough for `beat`.
  struct Case {
    const char* name;
    LevelRun run;
    bool beat, faster, fewer, longer, more;
    LevelProgress after;
  } const cases[] = {
      // Each run is recorded after the first win {40 s, 8 throws, combo 3, 2 stars}.
      {"worse in everything", {"lv", 50, 9, 1, 1}, false, false, false, false, false,
       {"lv", true, 40, 8, 3, 2}},
      {"equal is no better", {"lv", 40, 8, 3, 2}, false, false, false, false, false,
       {"lv", true, 40, 8, 3, 2}},
      {"faster only", {"lv", 35.5f, 10, 1, 1}, true, true, false, false, false,
       {"lv", true, 35.5f, 8, 3, 2}},
      {"thriftier and more stars", {"lv", 45, 4, 2, 3}, true, false, true, false, true,
       {"lv", true, 40, 4, 3, 3}},
      {"longer combo", {"lv", 41, 8, 6, 2}, true, false, false, true, false,
       {"lv", true, 40, 8, 6, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    // The store still holds "lv" from the case before. Without the reset the next win would not be
    // a first win, and the old bests would leak into the expected ones.
    progress().Reset();
    const RunComparison first = progress().RecordWin({"lv", 40, 8, 3, 2});
    EXPECT_TRUE(first.firstWin);
    EXPECT_TRUE(first.BeatBest());
    EXPECT_FALSE(first.before.won);

    const RunComparison r = progress().RecordWin(c.run);
    EXPECT_FALSE(r.firstWin);
    EXPECT_EQ(r.BeatBest(), c.beat);
    EXPECT_EQ(r.fasterTime, c.faster);
    EXPECT_EQ(r.fewerThrows, c.fewer);
    EXPECT_EQ(r.longerCombo, c.longer);
    EXPECT_EQ(r.moreStars, c.more);
    // The comparison has to carry the record as it stood before the merge, even though the
    // service's own record has moved on by now.
    EXPECT_EQ(r.before, (LevelProgress{"lv", true, 40, 8, 3, 2}));
    EXPECT_EQ(r.after, c.after);
    Restart();  // and the merged bests are what was kept
    ASSERT_NE(progress().Find("lv"), nullptr);
    EXPECT_EQ(*progress().Find("lv"), c.after);
    Quit();
  }
}

TEST_F(KeptDataTest, ResetForgetsEveryLevelAndIsKept) {
  Start();
  progress().RecordWin({"level_1", 20, 3, 2, 3});
  progress().RecordWin({"level_4", 70, 12, 1, 1});
  EXPECT_TRUE(progress().IsWon("level_4"));
  progress().Reset();
  EXPECT_FALSE(progress().IsWon("level_1"));
  Restart();
  // Find() gives null for a level with no record, so this asks for more than IsWon(): the entry
  // itself must be gone, not just marked as not won.
  EXPECT_EQ(progress().Find("level_1"), nullptr);
  EXPECT_EQ(progress().Find("level_4"), nullptr);
}

TEST_F(KeptDataTest, AVersionOneBlockIsUpgradedToTheCurrentRecord) {
  // The first form of the block: no best combo, no stars.
  const std::string v1Xml =
      "<GameProgressRecord>\n\t<levels>\n"
      "\t\t<LevelProgress>\n\t\t\t<level>level_1</level>\n\t\t\t<won>true</won>\n"
      "\t\t\t<bestTime>21.5</bestTime>\n\t\t\t<fewestThrows>4</fewestThrows>\n"
      "\t\t</LevelProgress>\n"
      "\t\t<LevelProgress>\n\t\t\t<level>level_3</level>\n\t\t\t<won>false</won>\n"
      "\t\t</LevelProgress>\n"
      "\t</levels>\n</GameProgressRecord>\n";
  // Blocks are kept as Base64 text, so the hand-written XML is put in that form before it is
  // wrapped with its version number.
  const std::string v1 = SerializationUtility::ToStringBase64(
      std::vector<uint8_t>(v1Xml.begin(), v1Xml.end()));

  GameProgress service;
  service.LoadSaveDataWrapper(SaveDataWrapper(v1, 1));
  ASSERT_NE(service.Find("level_1"), nullptr);
  // The fields the old form lacked are filled in: the best combo becomes 0, and the stars become 1
  // for a won level, the one star that winning alone earns, and 0 for a level not won. The time
  // and throws missing from level_3 read as 0.
  EXPECT_EQ(*service.Find("level_1"), (LevelProgress{"level_1", true, 21.5f, 4, 0, 1}));
  EXPECT_EQ(*service.Find("level_3"), (LevelProgress{"level_3", false, 0, 0, 0, 0}));
  EXPECT_TRUE(service.IsDirtySaveData()) << "the upgraded block is written in the current form";

  // Written again, it is a version-2 block that reads back unchanged.
  const std::optional<std::string> text = service.GetSaveData();
  ASSERT_TRUE(text);
  GameProgress reread;
  // Loaded under the current version there is nothing to upgrade, so the service must come out
  // unchanged and not dirty; otherwise each start would write the block again.
  reread.LoadSaveDataWrapper(SaveDataWrapper(*text, GameProgress::VERSION));
  EXPECT_FALSE(reread.IsDirtySaveData());
  ASSERT_NE(reread.Find("level_1"), nullptr);
  EXPECT_EQ(*reread.Find("level_1"), *service.Find("level_1"));
}

// The first settings block had no call gesture: every value it kept stays, the gesture is the
// asset's default, and the block is written again in the current form, which reads back alike.
TEST_F(KeptDataTest, AVersionOneSettingsBlockKeepsEverythingAndTakesTheDefaultGesture) {
  const std::string v1Xml =
      "<GameSettingsRecord>\n\t<soundOn>false</soundOn>\n\t<volume>0.3</volume>\n"
      "\t<haptics>false</haptics>\n\t<aimAssist>true</aimAssist>\n</GameSettingsRecord>\n";
  const std::string v1 =
      SerializationUtility::ToStringBase64(std::vector<uint8_t>(v1Xml.begin(), v1Xml.end()));

  GameSettings service;
  service.settings.summonStyle = SummonStyle::TapOrHold;  // the asset's default, not the type's
  service.LoadSaveDataWrapper(SaveDataWrapper(v1, 1));
  EXPECT_FALSE(service.soundOn());
  EXPECT_FLOAT_EQ(service.volume(), 0.3f);
  EXPECT_FALSE(service.haptics());
  EXPECT_TRUE(service.aimAssist());
  EXPECT_EQ(service.summonStyle(), SummonStyle::TapOrHold);
  EXPECT_TRUE(service.IsDirtySaveData()) << "the upgraded block is written in the current form";

  // Release is neither this asset's gesture nor the one a plain GameSettings starts with, so the
  // second service can have it only from the written text.
  service.SetSummonStyle(SummonStyle::Release);
  const std::optional<std::string> text = service.GetSaveData();
  ASSERT_TRUE(text);
  GameSettings reread;
  reread.LoadSaveDataWrapper(SaveDataWrapper(*text, GameSettings::VERSION));
  EXPECT_FALSE(reread.IsDirtySaveData());
  EXPECT_EQ(reread.summonStyle(), SummonStyle::Release);
  EXPECT_FLOAT_EQ(reread.volume(), 0.3f);
  EXPECT_TRUE(reread.aimAssist());
}

// The second form had the call gesture but no music settings: every value it kept stays (the
// gesture too), the music's switch and volume are the asset's, and a block of the first form
// gets both the asset's gesture and its music.
TEST_F(KeptDataTest, AnOlderSettingsBlockKeepsEveryValueAndTakesTheAssetsMusic) {
  const std::string v2Xml =
      "<GameSettingsRecord>\n\t<soundOn>true</soundOn>\n\t<volume>0.45</volume>\n"
      "\t<haptics>false</haptics>\n\t<aimAssist>true</aimAssist>\n"
      "\t<summonStyle>Release</summonStyle>\n</GameSettingsRecord>\n";
  const std::string v1Xml =
      "<GameSettingsRecord>\n\t<soundOn>true</soundOn>\n\t<volume>0.45</volume>\n"
      "\t<haptics>false</haptics>\n\t<aimAssist>true</aimAssist>\n</GameSettingsRecord>\n";
  // The version passed with the text decides which upgrades apply. `style` is the gesture expected
  // afterwards: Release comes out of the version 2 block itself, while the version 1 block has
  // none and takes TapOrHold from the asset.
  struct Case {
    const std::string* xml;
    int version;
    SummonStyle style;
  };
  for (const Case& c :
       {Case{&v2Xml, 2, SummonStyle::Release}, Case{&v1Xml, 1, SummonStyle::TapOrHold}}) {
    GameSettings service;
    service.settings.summonStyle = SummonStyle::TapOrHold;
    // Off on purpose: the type's default is on, so reading off after the load shows that the
    // asset's switch was used.
    service.settings.musicOn = false;
    service.settings.musicVolume = 0.25f;
    service.LoadSaveDataWrapper(SaveDataWrapper(
        SerializationUtility::ToStringBase64(std::vector<uint8_t>(c.xml->begin(), c.xml->end())),
        c.version));
    EXPECT_FLOAT_EQ(service.volume(), 0.45f) << c.version;
    EXPECT_FALSE(service.haptics()) << c.version;
    EXPECT_TRUE(service.aimAssist()) << c.version;
    EXPECT_EQ(service.summonStyle(), c.style) << c.version;
    EXPECT_FALSE(service.musicOn()) << c.version << ": the asset's music switch";
    EXPECT_FLOAT_EQ(service.musicVolume(), 0.25f) << c.version;
    EXPECT_TRUE(service.IsDirtySaveData()) << c.version;

    service.SetMusicOn(true);
    service.SetMusicVolume(0.6f);
    const std::optional<std::string> text = service.GetSaveData();
    ASSERT_TRUE(text);
    // This service keeps the type's defaults, so in the version 1 case TapOrHold can come back
    // only if the upgrade wrote the asset's gesture into the block.
    GameSettings reread;
    reread.LoadSaveDataWrapper(SaveDataWrapper(*text, GameSettings::VERSION));
    EXPECT_FALSE(reread.IsDirtySaveData());
    EXPECT_TRUE(reread.musicOn());
    EXPECT_FLOAT_EQ(reread.musicVolume(), 0.6f);
    EXPECT_EQ(reread.summonStyle(), c.style);
  }
}

TEST_F(KeptDataTest, TheMusicSettingsAreKeptAcrossARestartAndNoVolumeIsRefused) {
  Start();
  EXPECT_TRUE(settings().musicOn()) << "a new block starts from the asset";
  settings().SetMusicOn(false);
  settings().SetMusicVolume(0.35f);
  // The two kinds of bad volume are treated differently: NaN is refused and the 0.35 set before
  // stays, while a number out of range such as 7 is taken and clamped to 1.
  settings().SetMusicVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(settings().musicVolume(), 0.35f) << "a NaN is no volume";
  settings().SetMusicVolume(7.0f);
  EXPECT_FLOAT_EQ(settings().musicVolume(), 1.0f) << "clamped";
  // Away from the clamped 1.0 again, so that the value looked for after the restart is one that
  // had to be kept.
  settings().SetMusicVolume(0.35f);
  Restart();
  EXPECT_FALSE(settings().musicOn());
  EXPECT_FLOAT_EQ(settings().musicVolume(), 0.35f);
  EXPECT_FALSE(engine::SoundSwitch::MusicOn()) << "the engine's switch follows the kept one";
  EXPECT_FLOAT_EQ(engine::SoundSwitch::MusicVolume(), 0.35f);
  // The music switch is process-wide as well, so it is turned back on at full volume for the tests
  // that follow.
  engine::SoundSwitch::SetMusic(true, 1.0f);
}

TEST_F(KeptDataTest, TheCallGestureIsKeptAcrossARestart) {
  Start();
  EXPECT_EQ(settings().summonStyle(), SummonStyle::Hold) << "a new block starts from the asset";
  int changes = 0;
  settings().Changed.Add([&] { ++changes; });
  settings().SetSummonStyle(SummonStyle::DoubleTap);
  settings().SetSummonStyle(SummonStyle::DoubleTap);
  // The second call repeats the gesture already set, and an unchanged value raises no event.
  EXPECT_EQ(changes, 1);
  Restart();
  EXPECT_EQ(settings().summonStyle(), SummonStyle::DoubleTap);
}

TEST(LevelGoalsTest, StarsFollowTheRulesShownToThePlayer) {
  LevelGoals goals;
  goals.parTime = 45;
  goals.parThrows = 6;
  // Clearing the level earns one star and each par that is met adds one. Both limits are
  // inclusive: 45 s with 9 throws gives 2, as does 50 s with 6 throws, and 50 s with 9 throws
  // gives 1.
  struct Case {
    float time;
    int throws;
    int stars;
  } const cases[] = {{50, 9, 1}, {45, 9, 2}, {50, 6, 2}, {44.9f, 6, 3}, {0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + " s, " + std::to_string(c.throws) + " throws");
    EXPECT_EQ(goals.Stars(c.time, c.throws), c.stars);
  }
  // The marks are written as bytes so that the comparison does not depend on the source file's
  // encoding. A hex escape runs on through following hex digits, so the space after a mark also
  // ends it; the c of "clear" would otherwise be read as part of the escape.
  EXPECT_EQ(goals.RulesText(),
            "\xE2\x98\x85 clear the level\n\xE2\x98\x85 within 45 s\n\xE2\x98\x85 in 6 throws or "
            "fewer");
  EXPECT_EQ(StarText(2), "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x86");
  // A count above three is held to three, so the text keeps its three places.
  EXPECT_EQ(StarText(7), StarText(3));
}

TEST(LevelGoalsTest, AnAttemptMeetsMissesOrStillHasEachRuleInReach) {
  LevelGoals goals;
  goals.parTime = 20;
  goals.parThrows = 4;
  using G = GoalState;
  // The states stand in the order clear, time, throws. Before the win a par still respected stays
  // Open, since time and throws can yet grow past it, but one exceeded is Missed at once: 25 s
  // against 20 s. The win settles the rest, and exactly 20 s with 4 throws counts as Met.
  struct Case {
    float time;
    int throws;
    bool won;
    std::array<GoalState, 3> states;
  } const cases[] = {
      {5, 1, false, {G::Open, G::Open, G::Open}},     {25, 1, false, {G::Open, G::Missed, G::Open}},
      {5, 5, false, {G::Open, G::Open, G::Missed}},   {20, 4, true, {G::Met, G::Met, G::Met}},
      {25, 9, true, {G::Met, G::Missed, G::Missed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + " s, " + std::to_string(c.throws) + " throws");
    EXPECT_EQ(goals.Judge(c.time, c.throws, c.won), c.states);
  }
  // Met and missed read apart by colour and by a mark, and a missed star is hollow.
  EXPECT_EQ(goals.RulesText({G::Met, G::Missed, G::Open}),
            "<color=#7CFFB2>\xE2\x9C\x93 \xE2\x98\x85 clear the level</color>\n"
            "<color=#FF8A8A>\xE2\x9C\x97 \xE2\x98\x86 within 20 s</color>\n"
            "\xE2\x98\x85 in 4 throws or fewer");
}

}  // namespace
}  // namespace velmora::game
