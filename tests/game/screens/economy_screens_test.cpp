// The economy in the shipped levels: bought upgrades reach the blade, the thrower and the hearts;
// the daily challenge moves the level's objects and applies its twist; a win pays its coins and
// counts them up with a tick; the shop buys with its buttons and shows a refused receipt as a
// failure.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/instantiate.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/scene.h"
#include "engine/testing/test_world.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/bumper.h"
#include "game/combat/player_health.h"
#include "game/economy/coin_earner.h"
#include "game/economy/game_economy.h"
#include "game/economy/upgrade_effects.h"
#include "game/gameloop.h"
#include "game/loader/game_loader.h"
#include "game/non_physics_character.h"
#include "game/progress/game_progress.h"
#include "game/progress/game_settings.h"
#include "game/screens/daily_screen.h"
#include "game/screens/register_screen_types.h"
#include "game/screens/shop_screen.h"
#include "game/screens/victory_coins.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"
#include "tests/core/core_test_support.h"

namespace velmora::game {
namespace {

// What a level's start set on the components the upgrades reach.
struct PlayFields {
  // The x of the blade's local scale, standing for the whole size.
  float bladeScale = 0;
  float moveBackSpeed = 0;
  float maxThrowForce = 0;
  // Maximum health, not what is left of it.
  int hearts = 0;
  float comboInterval = 0;
  // World positions in the order the Gameloop lists its targets; the daily test feeds the same
  // index to DailyChallenge::Offset, so this order must be kept.
  std::vector<engine::Vector3> targets;
  std::vector<engine::Vector3> bumpers;
};

// Runs one Core with an in-memory store next to a world loaded from the real content. Tests read a
// level with Fields(), change the economy, load the level again and compare, because upgrades and
// twists are looked for after a fresh load.
class EconomyScreensTest : public ::testing::Test {
 protected:
  EconomyScreensTest() {
    GameLoader::menuDue = false;
    // The economy comes from the content, so prices and rewards are the game's own, while settings
    // and progress are plain default objects. The world is a member and is therefore already built
    // when this body runs.
    economy = world.runtime().content().Asset<GameEconomy>("assets/game/economy/game_economy.json");
    core = std::make_unique<Core>();
    core->saveSettings.secure.encrypted = false;
    core->SetPreferenceStore(&store);
    // The core gets bare pointers to these objects, so they have to outlive it.
    core->serviceCreators = {&settingsAsset, &progressAsset, economy};
    core->Initialize();
  }
  ~EconomyScreensTest() override {
    // Shut down here, while the world, the store and the three services still exist; members are
    // destroyed after this body.
    core->Shutdown();
    GameLoader::menuDue = false;
    // The time scale is global, so a test that ends with it changed would pass it on to the next
    // one.
    engine::Time::SetTimeScale(1);
  }
  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions o = testing::CoreWorldOptions(VELMORA_SOURCE_DIR "/content");
    o.registerTypes = {&RegisterScreenTypes};
    return o;
  }
  // A failed ASSERT leaves this helper and not the test that called it, so the test goes on with
  // whatever scene is loaded.
  void Open(int buildIndex) {
    ASSERT_TRUE(world.LoadScene(buildIndex));
    world.Step(2);
  }
  // Copies values out of the loaded scene, so the result stays usable after another load. The
  // scene needs a blade, a character with a thrower, a PlayerHealth and a Gameloop, as each is
  // dereferenced directly.
  PlayFields Fields() {
    PlayFields f;
    Slicer* blade = engine::FindObjectOfType<Slicer>(true);
    f.bladeScale = blade->transform().localScale().x;
    f.moveBackSpeed = blade->moveBackSpeed;
    f.maxThrowForce = engine::FindObjectOfType<NonPhysicsCharacter>()->thrower->maxThrowForce;
    f.hearts = engine::FindObjectOfType<PlayerHealth>()->maxHealth;
    Gameloop* loop = engine::FindObjectOfType<Gameloop>();
    f.comboInterval = loop->maxComboInterval;
    for (const auto& t : loop->targets()) f.targets.push_back(t->transform().position());
    for (Bumper* b : engine::FindObjectsOfType<Bumper>())
      f.bumpers.push_back(b->transform().position());
    return f;
  }
  GameEconomy& running() { return *GameEconomy::Running(); }
  // Buys one level per call, so the balance must cover the sum of all of them beforehand.
  void BuyLevels(const char* id, int levels) {
    for (int i = 0; i < levels; ++i) ASSERT_TRUE(running().BuyUpgrade(id)) << id;
  }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{Options()};
  testing::MemoryPreferenceStore store;
  GameSettings settingsAsset;
  GameProgress progressAsset;
  GameEconomy* economy = nullptr;
  // Declared last and so destroyed first, before the store and services it points to.
  std::unique_ptr<Core> core;
};

TEST_F(EconomyScreensTest, BoughtUpgradesReachTheBladeTheThrowerAndTheHearts) {
  Open(2);
  const PlayFields plain = Fields();
  running().Earn(BigValue(1e7), "test");
  BuyLevels("bladeSize", 2);
  BuyLevels("throwStrength", 1);
  BuyLevels("returnSpeed", 3);
  BuyLevels("extraHeart", 2);
  // The level is loaded anew so that its start meets the bought upgrades; `plain` was read before
  // any purchase.
  Open(2);
  const PlayFields up = Fields();
  EXPECT_NEAR(up.bladeScale, plain.bladeScale * running().Factor("bladeSize"), 1e-5);
  // Levels compound: two at 1.04 give 1.0816, not 1.08.
  EXPECT_NEAR(running().Factor("bladeSize"), 1.04 * 1.04, 1e-6);
  EXPECT_NEAR(up.maxThrowForce, plain.maxThrowForce * 1.04f, 1e-3);
  EXPECT_NEAR(up.moveBackSpeed, plain.moveBackSpeed * running().Factor("returnSpeed"), 1e-4);
  // Hearts add up, one for each level bought, where the other upgrades multiply.
  EXPECT_EQ(up.hearts, plain.hearts + 2);
  // The added hearts are filled from the start, not merely room for more.
  EXPECT_EQ(engine::FindObjectOfType<PlayerHealth>()->currentHealth, plain.hearts + 2);
  EXPECT_EQ(up.targets, plain.targets) << "no daily challenge: the level as it is made";
}

TEST_F(EconomyScreensTest, TheDailyChallengeMovesTheLevelsObjectsAndAppliesItsTwistOnlyInItsLevel) {
  for (DailyTwist twist : {DailyTwist::SmallBlade, DailyTwist::LastHeart, DailyTwist::ShortCombos,
                           DailyTwist::StrongArm}) {
    Open(2);
    const PlayFields plain = Fields();
    // Level 2 is the one candidate, so the challenge falls on it; the twist is then overwritten so
    // that each pass tests a known one.
    DailyChallenge daily = ChallengeFor(740000, {2});
    daily.twist = twist;
    // Set before the load, since the level picks the challenge up while it opens.
    running().SetActiveDaily(daily);
    Open(2);
    const PlayFields d = Fields();
    ASSERT_EQ(d.targets.size(), plain.targets.size());
    int moved = 0;
    for (std::size_t i = 0; i < d.targets.size(); ++i) {
      float dx = 0, dz = 0;
      daily.Offset(static_cast<int32_t>(i), 0.8f, dx, dz);
      EXPECT_NEAR(d.targets[i].x, plain.targets[i].x + dx, 1e-4);
      EXPECT_NEAR(d.targets[i].z, plain.targets[i].z + dz, 1e-4);
      EXPECT_FLOAT_EQ(d.targets[i].y, plain.targets[i].y);
      // Adds 1 for each target with a shift on either axis. Were every offset zero, the position
      // checks above would pass without proving anything.
      moved += dx != 0 || dz != 0;
    }
    EXPECT_GT(moved, 0);
    EXPECT_NE(d.bumpers, plain.bumpers) << "the level 2 bumpers move too";
    // Here and below the factor is 1 for the other twists, so each pass also shows that a twist
    // leaves the other values alone.
    EXPECT_EQ(d.bladeScale, plain.bladeScale * (twist == DailyTwist::SmallBlade ? 0.7f : 1.0f));
    // Last Heart sets the count to 1 whatever the level gives, rather than scaling it.
    EXPECT_EQ(d.hearts, twist == DailyTwist::LastHeart ? 1 : plain.hearts);
    EXPECT_EQ(d.comboInterval,
              plain.comboInterval * (twist == DailyTwist::ShortCombos ? 0.5f : 1.0f));
    EXPECT_NEAR(d.maxThrowForce,
                plain.maxThrowForce * (twist == DailyTwist::StrongArm ? 1.3f : 1.0f), 1e-3);
    EXPECT_TRUE(engine::FindObjectOfType<UpgradeEffects>()->dailyApplied());

    // Another level is no challenge, and leaving the challenge's level ends it.
    Open(1);
    EXPECT_FALSE(engine::FindObjectOfType<UpgradeEffects>()->dailyApplied());
    // This also lets the next pass read its `plain` values from an unchanged level 2.
    EXPECT_FALSE(running().activeDaily());
  }
}

// Records clip names from construction to destruction. It registers its own address, so it must
// unregister before it goes away.
struct SoundLog {
  SoundLog() { engine::FeedbackPlayer::OnSound.Add(this, &SoundLog::On); }
  ~SoundLog() { engine::FeedbackPlayer::OnSound.RemoveAll(this); }
  void On(const engine::SoundRequest& r) { clips.push_back(r.clip); }
  int count(const std::string& clip) const {
    return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
  }
  std::vector<std::string> clips;
};

TEST_F(EconomyScreensTest, AWinPaysItsCutsAndStarsAndCountsThemUpWithATick) {
  Open(1);
  Gameloop& loop = *engine::FindObjectOfType<Gameloop>();
  const CoinEarner& earner = *engine::FindObjectOfType<CoinEarner>();
  // Two cuts in a row: 5 and then 7.5 at the combo of two.
  std::vector<Sliceable*> targets;
  for (const auto& t : loop.targets()) targets.push_back(t.Get());
  ASSERT_GE(targets.size(), 2u);
  // Raising the event stands in for a real cut. No frame passes between the two, so the second
  // falls within the combo and earns 5 x 1.5 = 7.5.
  targets[0]->Sliced.Raise(targets[0]);
  targets[1]->Sliced.Raise(targets[1]);
  EXPECT_EQ(earner.cuts(), 2);
  EXPECT_EQ(earner.purse(), BigValue(12.5));
  // Created after the cuts, so the log holds just what the victory plays.
  SoundLog sounds;
  loop.TriggerVictory();
  world.Step();
  const VictoryCoins& coins = *engine::FindObjectOfType<VictoryCoins>();
  ASSERT_GT(coins.paid(), BigValue(0.0));
  // The balance began at zero, so it equals the payment. It has the full sum at once, while the
  // shown number is still climbing.
  EXPECT_EQ(running().coins(), coins.paid()) << "paid once, into the balance";
  EXPECT_TRUE(coins.counting());
  EXPECT_LT(coins.shown(), coins.paid());
  world.StepSeconds(2);
  EXPECT_FALSE(coins.counting());
  EXPECT_EQ(coins.shown(), coins.paid());
  // One ding per counting step, however large the sum.
  EXPECT_EQ(sounds.count("coin_ding"), coins.countSteps);
  const engine::Text& text = *engine::GameObject::Find("Coins Text")->GetComponent<engine::Text>();
  EXPECT_EQ(text.text, VictoryCoins::Text(coins.paid(), BigValue(), running().coins()));
  const BigValue balance = running().coins();
  world.StepSeconds(1);
  EXPECT_EQ(running().coins(), balance) << "a win pays once";
}

TEST_F(EconomyScreensTest, TodaysChallengeWonPaysItsRewardOnce) {
  Open(1);
  const std::optional<DailyChallenge> today = running().Challenge();
  ASSERT_TRUE(today) << "the offline clock of the tests has a network time";
  DailyScreen* screen = engine::FindObjectOfType<DailyScreen>(true);
  screen->Open();
  ASSERT_TRUE(screen->challenge());
  // Play() loads the challenge's level by itself, so no Open() follows.
  screen->Play();
  world.Step(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), today->buildIndex);
  EXPECT_TRUE(engine::FindObjectOfType<UpgradeEffects>()->dailyApplied());
  engine::FindObjectOfType<Gameloop>()->TriggerVictory();
  world.StepSeconds(2);
  const VictoryCoins& coins = *engine::FindObjectOfType<VictoryCoins>();
  EXPECT_TRUE(running().DailyDone(today->day));
  EXPECT_EQ(running().dailyStreak(), 1);
  // At least the reward, because the win's ordinary coins may come on top.
  EXPECT_GE(coins.paid(), BigValue(running().rules().dailyReward));
  EXPECT_FALSE(running().activeDaily());
  // Looked up again, as the earlier pointer belongs to the scene that Play() replaced.
  screen = engine::FindObjectOfType<DailyScreen>(true);
  screen->Open();
  EXPECT_NE(
      engine::GameObject::Find("Daily Note")->GetComponent<engine::Text>()->text.find("Won today"),
      std::string::npos);
}

TEST_F(EconomyScreensTest, TheShopBuysWithItsButtonsAndShowsARefusedReceiptAsAFailure) {
  Open(1);
  // Enough for one level: the first costs 80, which leaves 5 and makes the second press fail.
  running().Earn(BigValue(85.0), "test");
  ShopScreen& shop = *engine::FindObjectOfType<ShopScreen>(true);
  shop.Open();
  engine::GameObject* row = engine::GameObject::Find("Upgrade Blade Size");
  ASSERT_NE(row, nullptr);
  // Searched from the row, so that the button pressed is the one for this upgrade.
  row->transform().Find("Buy Button")->gameObject().GetComponent<engine::Button>()->Press();
  EXPECT_EQ(running().Level("bladeSize"), 1);
  EXPECT_EQ(running().coins(), BigValue(5.0));
  EXPECT_EQ(shop.status(), "BLADE SIZE NOW LV 1");
  row->transform().Find("Buy Button")->gameObject().GetComponent<engine::Button>()->Press();
  EXPECT_NE(shop.status().find("NOT ENOUGH COINS"), std::string::npos) << shop.status();

  engine::GameObject::Find("Refused Button")->GetComponent<engine::Button>()->Press();
  EXPECT_NE(shop.status().find("PURCHASE FAILED"), std::string::npos) << shop.status();
  EXPECT_EQ(running().coins(), BigValue(5.0)) << "a refused receipt brings no coins";
  engine::GameObject::Find("Pack 1 Button")->GetComponent<engine::Button>()->Press();
  // The pack adds 1000 to the 5 left over.
  EXPECT_EQ(running().coins(), BigValue(1005.0));
  // Two decimals are shown from a thousand up, so the 5 coins above 1000 don't appear.
  EXPECT_EQ(engine::GameObject::Find("Balance")->GetComponent<engine::Text>()->text, "1.00K COINS");
}

}  // namespace
}  // namespace velmora::game
