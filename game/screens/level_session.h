#pragma once
// LevelSession: one attempt at the level, measured for the progress record: game time from the
// level's first frame, the player's throws, the longest combo. When the level is won it scores
// the stars by the level's goals, records the win with GameProgress, and shows the result against
// the bests before it on the victory screen. A lost attempt records nothing.
//
// Every attempt is also reported through the analytics service (level_events.h): its start, and
// exactly one ending: won, lost, or quit (the level left mid-attempt, or the run ending during
// it; a run's end is reported from the quit's pause, while the Core still runs).

#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "game/progress/game_progress.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Text;
}  // namespace velmora::engine

namespace velmora::game {

class Gameloop;
class PlayerHealth;
class SliceThrower;

class LevelSession : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> resultPanel;  ///< shown on a win
  engine::Handle<engine::Text> resultText;

  float elapsed() const;
  int throws() const { return throws_; }
  int bestCombo() const { return bestCombo_; }
  /// The recorded win against the bests before it; empty until the level is won.
  const std::optional<RunComparison>& result() const { return result_; }
  const std::optional<LevelRun>& run() const { return run_; }

  /// The result as the victory screen shows it.
  static std::string ResultText(const LevelRun& run, const RunComparison* comparison,
                                const std::string& rules);

  static void Reflect(platform::TypeBuilder<LevelSession>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void HandleThrown();
  void HandleWon();
  void HandleLost();
  void ReportEnd(const char* event);
  int HeartsLost();

  engine::Handle<Gameloop> loop_;
  engine::Handle<SliceThrower> thrower_;
  engine::Handle<PlayerHealth> health_;
  std::string level_;  // the scene's name when the attempt began
  bool reported_ = false;  // the attempt's ending went out
  int heartsLost_ = 0;
  double start_ = 0;
  double end_ = -1;
  int throws_ = 0;
  int bestCombo_ = 0;
  std::optional<LevelRun> run_;
  std::optional<RunComparison> result_;
};

}  // namespace velmora::game
