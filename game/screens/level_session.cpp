#include "game/screens/level_session.h"

#include <algorithm>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "game/gameloop.h"
#include "game/non_physics_character.h"
#include "game/progress/level_goals.h"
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
  if (resultPanel) resultPanel->SetActive(false);
  if (Gameloop* loop = engine::FindObjectOfType<Gameloop>()) {
    loop_ = loop;
    loop->LevelWon.Add(this, &LevelSession::HandleWon);
  }
  if (NonPhysicsCharacter* player = engine::FindObjectOfType<NonPhysicsCharacter>()) {
    if (SliceThrower* thrower = player->thrower.Get()) {
      thrower_ = thrower;
      thrower->Thrown.Add(this, &LevelSession::HandleThrown);
    }
  }
}

void LevelSession::OnDestroy() {
  if (Gameloop* loop = loop_.Get()) loop->LevelWon.Remove(this, &LevelSession::HandleWon);
  if (SliceThrower* thrower = thrower_.Get())
    thrower->Thrown.Remove(this, &LevelSession::HandleThrown);
}

float LevelSession::elapsed() const {
  return static_cast<float>((end_ >= 0 ? end_ : engine::Time::time()) - start_);
}

void LevelSession::Update() {
  if (Gameloop* loop = loop_.Get()) bestCombo_ = std::max(bestCombo_, loop->currentCombo());
}

void LevelSession::HandleThrown() {
  // The throw victory makes the player let go of is no throw of the player's.
  if (!Gameloop::GameEnded) ++throws_;
}

void LevelSession::HandleWon() {
  end_ = engine::Time::time();
  if (Gameloop* loop = loop_.Get()) bestCombo_ = std::max(bestCombo_, loop->currentCombo());
  const LevelGoals* goals = LevelGoals::Find();
  LevelRun run{.level = ActiveLevelKey(),
               .time = elapsed(),
               .throws = throws_,
               .bestCombo = bestCombo_,
               .stars = goals ? goals->Stars(elapsed(), throws_) : 1};
  run_ = run;
  if (GameProgress* progress = GameProgress::Running()) result_ = progress->RecordWin(run);
  if (resultText)
    resultText->SetText(
        ResultText(run, result_ ? &*result_ : nullptr,
                   goals ? goals->RulesText(goals->Judge(run.time, run.throws, true))
                         : std::string()));
  if (resultPanel) resultPanel->SetActive(true);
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
  const LevelProgress* before = comparison && !comparison->firstWin ? &comparison->before : nullptr;
  auto line = [&](const std::string& what, const std::string& now, bool better,
                  const std::string& best) {
    text += what + " " + (better ? "<color=#7CFFB2>" + now + "</color>" : now);
    if (before) text += "   best " + best;
    text += "\n";
  };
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
