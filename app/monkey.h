#pragma once
// The monkey (--monkey N): plays every level N times with random, human-like input through the
// same finger and key injection the devices and the bot use (taps, double taps, holds anywhere on
// the play area, drags on the stick of random length and direction, throws aimed every way, a
// thumb resting on the stick, standing still, pausing and resuming), each run with the next of
// the five call gestures (the player's own is set back at the end), and watches for softlocks:
//   the blade out of the player's reach (neither in a hand, nor lying where it can be summoned,
//   nor flying home) for longer than the game's own guards allow;
//   the player stuck (out of the arena, or pushed hard in many directions without moving);
//   a level that can no longer be won (a target out of the arena, or none left and no victory);
//   a screen that cannot be left (the pause that Escape does not close, a lost level without its
//   TRY AGAIN, a victory without its next-level button).
//
// Output (stdout): one line per softlock as it is found, one line per level with its figures, and
//   monkey: N runs of each of L levels, S s of game time, K softlocks
// The run ends (Application::Quit) after the last level; its exit code is 1 when any softlock was
// found. Decisions read the game's state; actions are injected input only. Main thread.

#include <cstdint>

namespace velmora::engine {
class Runtime;
}

namespace velmora::app {

struct MonkeyOptions {
  int runsPerLevel = 1;
  double secondsPerRun = 30;  ///< game seconds of play in each run (a win or a loss ends it sooner)
  std::uint64_t seed = 1;     ///< the monkey's own choices; the same seed plays the same input
};

/// Adds the monkey to `runtime` (with the touch and user-interface systems it plays through).
void StartMonkey(engine::Runtime& runtime, MonkeyOptions options);

/// 0 when the monkey of `runtime` played every run and found no softlock, 1 otherwise.
int MonkeyExitCode(const engine::Runtime& runtime);

}  // namespace velmora::app
