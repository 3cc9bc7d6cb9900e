#pragma once
// The runner every game's main calls: reads the command line (the runner's options and the
// game's), opens the data folder under its lock, builds the runtime on the game's types and
// content, and runs it headless, in a window, as a screenshot or as a replay, with the game's bot
// and results where asked; it prints the run's closing lines and returns the exit code. A main
// on it is a few lines (samples/minimal_game/main.cpp). Main thread; once per process (the
// runtime's process-wide state: the shared preferences, the screen, the quit signals).

#include "runner/game.h"
#include "runner/window_host.h"

namespace velmora::runner {

/// Runs `game` with `argc`/`argv` as main has them, through `host`. Returns main's exit code: 0
/// a run that ended well, 1 a failed run (a diverged replay, a failed save, the bot's or the
/// game's verdict), 2 a wrong command line or a window that could not open.
[[nodiscard]] int RunGame(const Game& game, IWindowHost& host, int argc, char** argv);

/// RunGame through the window host this program links.
[[nodiscard]] inline int Run(const Game& game, int argc, char** argv) {
  return RunGame(game, ThisProgramsWindowHost(), argc, argv);
}

}  // namespace velmora::runner
