#pragma once
// spinslice on the shared runner (runner/run.h): its name, usage, types and content, its own
// options (the bot's stop and level count, the difficulty report, the monkey), the bot behind
// --autoplay and the level results a replay is compared on. main.cpp fills one and runs it.

#include "app/command_line.h"
#include "app/level_results.h"
#include "runner/game.h"

namespace velmora::app {

/// --autoplay: the spinslice bot (autoplay.h) with the options the command line gave it.
class SpinsliceBot final : public runner::IAutoplay {
 public:
  explicit SpinsliceBot(const SpinsliceOptions& options) : options_(options) {}
  void Start(engine::Runtime& runtime) override;
  int ExitCode(const engine::Runtime& runtime) const override;

 private:
  const SpinsliceOptions& options_;
};

/// The game as the runner sees it; lives for the whole of main.
class Spinslice {
 public:
  Spinslice();
  Spinslice(const Spinslice&) = delete;  // the hooks hold `this`
  Spinslice& operator=(const Spinslice&) = delete;
  const runner::Game& game() const { return game_; }

 private:
  SpinsliceOptions options_;
  SpinsliceBot bot_{options_};
  LevelResultsReport results_;
  runner::Game game_;
};

}  // namespace velmora::app
