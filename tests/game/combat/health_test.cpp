/*
 * Checks the order and arithmetic of Health: a hit changes the points, raises DamageTaken, plays
 * the feedback and only then runs HandleDeath. Test subclasses, the event listener and the sound
 * hook all append to one journal, so comparing its lines proves the sequence across these separate
 * channels. Make wires an actor to that journal before it wakes, and the tests then call
 * TakeDamage, Kill or Die directly.
 */
#include "game/combat/health.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/combat/combat_world.h"

namespace velmora::game {
namespace {

// A damageable actor that writes down what happens, in order.
class Dummy : public Health {
 public:
  std::vector<std::string>* journal = nullptr;
  int deaths = 0;
  void UseFeedback(engine::FeedbackPlayer* f) { damageTakenFeedbacks = f; }

 protected:
  // Records points and life state as seen inside the hook, so "death 0 dead" proves both were
  // updated before it ran. The journal must be set by then, as it is used without a null check.
  void HandleDeath() override {
    ++deaths;
    journal->push_back("death " + std::to_string(currentHealth) + (IsAlive() ? " alive" : " dead"));
  }
};

// Armour that halves every hit: Kill must go through it.
class Armoured : public Dummy {
 public:
  void TakeDamage(int amount) override {
    journal->push_back("armour " + std::to_string(amount));
    Health::TakeDamage(amount / 2);
  }
};

class HealthTest : public ::testing::Test {
 protected:
  HealthTest() { engine::FeedbackPlayer::OnSound.Add(this, &HealthTest::OnSound); }
  // OnSound is shared beyond this fixture, so the listener has to go before the journal it writes
  // to is destroyed.
  ~HealthTest() override { engine::FeedbackPlayer::OnSound.RemoveAll(this); }

  template <class T = Dummy>
  T& Make(int maxHealth, bool withFeedback = true) {
    engine::GameObject& go = game.world.Create("Dummy");
    // Inactive until maxHealth is set, since waking fills currentHealth from it.
    go.SetActive(false);
    T& h = go.AddComponent<T>();
    h.maxHealth = maxHealth;
    h.journal = &journal;
    if (withFeedback) h.UseFeedback(&test::MakeFeedback(game.world, "hurt"));
    h.DamageTaken.Add(
        [this, &h] { journal.push_back("damage " + std::to_string(h.currentHealth)); });
    go.SetActive(true);
    return h;
  }
  void OnSound(const engine::SoundRequest& r) { journal.push_back("feedback " + r.clip); }

  test::CombatWorld game;
  std::vector<std::string> journal;
};

TEST_F(HealthTest, StartsFullAndAFatalHitChangesPointsRaisesPlaysThenDiesOnce) {
  Dummy& h = Make(5);
  EXPECT_EQ(h.currentHealth, 5);
  h.TakeDamage(7);
  EXPECT_EQ(journal, (std::vector<std::string>{"damage 0", "feedback hurt", "death 0 dead"}));
  EXPECT_FALSE(h.IsAlive());
  EXPECT_EQ(h.currentHealth, 0);
}

TEST_F(HealthTest, SequencesOfHitsAndHeals) {
  struct Case {
    const char* name;
    int maxHealth;
    std::vector<int> amounts;
    int health;
    bool alive;
    int deaths;
  };
  // Amounts are applied in turn, negative ones healing. With {4, -10} the points go 10, 6, then 16
  // cut to 10. With {INT_MIN} a plain int subtraction, 10 - INT_MIN, would overflow. The last case
  // dies although the amount is 0, so death depends on the points left, not on the size of the
  // hit.
  const Case cases[] = {
      {"a light hit", 10, {3}, 7, true, 0},
      {"exactly all points", 10, {10}, 0, false, 1},
      {"hits on the dead still count, die once", 10, {12, 4, 1}, 0, false, 1},
      {"a heal stops at the maximum", 10, {4, -10}, 10, true, 0},
      {"a heal raises the dead's points but not the dead", 10, {10, -3}, 3, false, 1},
      {"the largest heal neither overflows nor passes the maximum", 10, {INT_MIN}, 10, true, 0},
      {"the largest hit", 10, {INT_MAX}, 0, false, 1},
      {"no damage at all", 10, {0}, 10, true, 0},
      {"a zero maximum dies of a zero hit", 0, {0}, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Actors of earlier cases stay in the world, but they write only when hit, so clearing here
    // gives counts for this case alone.
    journal.clear();
    Dummy& h = Make(c.maxHealth);
    for (int a : c.amounts) h.TakeDamage(a);
    EXPECT_EQ(h.currentHealth, c.health);
    EXPECT_EQ(h.IsAlive(), c.alive);
    EXPECT_EQ(h.deaths, c.deaths);
    int raised = 0, played = 0;
    for (const auto& line : journal) {
      // rfind with position 0 is a prefix test, needed because the line ends in the points left.
      raised += line.rfind("damage", 0) == 0;
      played += line == "feedback hurt";
    }
    EXPECT_EQ(raised, static_cast<int>(c.amounts.size()));  // every call raises and plays
    EXPECT_EQ(played, static_cast<int>(c.amounts.size()));
  }
}

TEST_F(HealthTest, KillGoesThroughTheOverrideAndKillsAtZeroPoints) {
  Armoured& armoured = Make<Armoured>(8);
  armoured.Kill();
  // Kill asks for all 8 points through the override, which lets only 4 through: still alive.
  EXPECT_EQ(journal.front(), "armour 8");
  EXPECT_EQ(armoured.currentHealth, 4);
  EXPECT_TRUE(armoured.IsAlive());

  journal.clear();
  // Having no feedback player also shows that a hit works without one: no "feedback hurt" line
  // appears.
  Dummy& empty = Make(0, /*withFeedback=*/false);
  empty.Kill();
  EXPECT_EQ(journal, (std::vector<std::string>{"damage 0", "death 0 dead"}));
}

TEST_F(HealthTest, DieIsIdempotentAndSkipsDamage) {
  Dummy& h = Make(6);
  h.Die();
  h.Die();
  // On an actor already dead, Kill still counts as a hit, but HandleDeath does not run again.
  h.Kill();
  EXPECT_EQ(h.deaths, 1);
  EXPECT_EQ(h.currentHealth, 0);
  // Die itself neither raises nor plays; only the later Kill did.
  EXPECT_EQ(journal, (std::vector<std::string>{"death 0 dead", "damage 0", "feedback hurt"}));
}

}  // namespace
}  // namespace velmora::game
