/*
 * Measures one attempt and closes it on a win, a loss or a departure. Start takes the start time
 * and subscribes to the game loop and the thrower; their events and Update then gather throws,
 * combo and lost hearts. HandleWon freezes the clock, scores and records the run and fills the
 * result panel, while HandleLost just freezes the clock. These paths and OnDestroy meet in
 * ReportEnd, which lets the first ending through.
 */
#include "game/screens/level_session.h"

#include <algorithm>
#include <cstdio>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "game/combat/player_health.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/progress/level_goals.h"
#include "game/screens/level_events.h"
#include "game/screens/restart_level.h"
#include "game/slice_thrower.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {

std::string Seconds(float s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f s", s);
  return buffer;
}

}  // namespace

void LevelSession::Start() {
  start_ = engine::Time::time();
  level_ = ActiveLevelKey();
  if (resultPanel) resultPanel->SetActive(false);
  if (Gameloop* loop = engine::FindObjectOfType<Gameloop>()) {
    loop_ = loop;
    loop->LevelWon.Add(this, &LevelSession::HandleWon);
    loop->LevelLost.Add(this, &LevelSession::HandleLost);
  }
  health_ = engine::FindObjectOfType<PlayerHealth>();
  if (NonPhysicsCharacter* player = engine::FindObjectOfType<NonPhysicsCharacter>()) {
    if (SliceThrower* thrower = player->thrower.Get()) {
      thrower_ = thrower;
      thrower->Thrown.Add(this, &LevelSession::HandleThrown);
    }
  }
  SendLevelStart(level_);
}

void LevelSession::OnApplicationPause(bool paused) {
  // Only the pause of a quit: a phone's minimised game comes back to the same attempt.
  if (paused && engine::Application::isQuitting()) ReportEnd(kLevelQuitEvent);
}

void LevelSession::OnDestroy() {
  // The level is left mid-attempt (restart, the menu's level list). At the end of a run this
  // comes after the Core has stopped, which is why the quit's pause reported it already.
  ReportEnd(kLevelQuitEvent);
  if (Gameloop* loop = loop_.Get()) {
    loop->LevelWon.Remove(this, &LevelSession::HandleWon);
    loop->LevelLost.Remove(this, &LevelSession::HandleLost);
  }
  if (SliceThrower* thrower = thrower_.Get())
    thrower->Thrown.Remove(this, &LevelSession::HandleThrown);
}

void LevelSession::ReportEnd(const char* event) {
  // Start never ran (an object destroyed in its first frame): no attempt was reported begun.
  if (reported_ || level_.empty()) return;
  // Set before sending, so a later ending is dropped: OnDestroy after a win asks for a quit event,
  // and nothing goes out.
  reported_ = true;
  SendLevelEnd(event, {.level = level_,
                       .seconds = elapsed(),
                       .throws = throws_,
                       .heartsLost = HeartsLost()});
}

// Without a live health object this is the last value Update stored. With a maximum of 3 and 1
// point left it is 2; the clamp keeps it at 0 should current health exceed the maximum.
int LevelSession::HeartsLost() {
  // Kept from frame to frame: when the scene goes, the player's health may go before this does.
  if (const PlayerHealth* health = health_.Get())
    heartsLost_ = std::max(0, health->maxHealth - health->currentHealth);
  return heartsLost_;
}

void LevelSession::HandleLost() {
  end_ = engine::Time::time();
  ReportEnd(kLevelLostEvent);
}

// A negative end_ means the attempt still runs. Started at 10 s, it reads 15 at time 25; once it
// ended at 30 it stays 20 however long the result is on screen.
float LevelSession::elapsed() const {
  return static_cast<float>((end_ >= 0 ? end_ : engine::Time::time()) - start_);
}

void LevelSession::Update() {
  if (Gameloop* loop = loop_.Get()) bestCombo_ = std::max(bestCombo_, loop->currentCombo());
  (void)HeartsLost();
}

void LevelSession::HandleThrown() {
  // The throw victory makes the player let go of is no throw of the player's.
  if (!Gameloop::GameEnded) ++throws_;
}

void LevelSession::HandleWon() {
  // The clock stops before anything is measured, so the stars, the record, the result text and the
  // event share one time.
  end_ = engine::Time::time();
  // The combo may have grown since the last Update, so it is read once more before the run is
  // built.
  if (Gameloop* loop = loop_.Get()) bestCombo_ = std::max(bestCombo_, loop->currentCombo());
  const LevelGoals* goals = LevelGoals::Find();
  LevelRun run{.level = ActiveLevelKey(),
               .time = elapsed(),
               .throws = throws_,
               .bestCombo = bestCombo_,
               .stars = goals ? goals->Stars(elapsed(), throws_) : 1};
  run_ = run;
  // result_ stays empty when no GameProgress runs; the text then shows the run without bests.
  if (GameProgress* progress = GameProgress::Running()) result_ = progress->RecordWin(run);
  if (resultText)
    resultText->SetText(
        ResultText(run, result_ ? &*result_ : nullptr,
                   goals ? goals->RulesText(goals->Judge(run.time, run.throws, true))
                         : std::string()));
  if (resultPanel) resultPanel->SetActive(true);
  ReportEnd(kLevelWonEvent);
}

std::string LevelSession::ResultText(const LevelRun& run, const RunComparison* comparison,
                                     const std::string& rules) {
  std::string text = "<color=#FFD166>" + StarText(run.stars) + "</color>";
  if (comparison && comparison->firstWin) {
    text += "  FIRST CLEAR!";
  } else if (comparison && comparison->BeatBest()) {
    text += "  NEW BEST!";
  }
  text += "\n";
  // A first win has no earlier bests to show, so before stays null and the lines below leave out
  // their best part.
  const LevelProgress* before = comparison && !comparison->firstWin ? &comparison->before : nullptr;
  auto line = [&](const std::string& what, const std::string& now, bool better,
                  const std::string& best) {
    text += what + " " + (better ? "<color=#7CFFB2>" + now + "</color>" : now);
    if (before) text += "   best " + best;
    text += "\n";
  };
  // With 12.3 s against an earlier 15.0 s this gives Time, 12.3 s in the highlight colour, then
  // best 15.0 s.
  line("Time", Seconds(run.time), comparison && comparison->fasterTime,
       before ? Seconds(before->bestTime) : "");
  line("Throws", std::to_string(run.throws), comparison && comparison->fewerThrows,
       before ? std::to_string(before->fewestThrows) : "");
  line("Combo", std::to_string(run.bestCombo), comparison && comparison->longerCombo,
       before ? std::to_string(before->bestCombo) : "");
  text += rules;
  return text;
}

void LevelSession::Reflect(platform::TypeBuilder<LevelSession>& t) {
  t.Base<engine::Behaviour>()
      .Field("resultPanel", &LevelSession::resultPanel)
      .Field("resultText", &LevelSession::resultText);
}

}  // namespace velmora::game
