#pragma once
// The autoplay bot (--autoplay): plays spinslice from the loader through input alone, as a player
// would: it ticks the consent box and continues when asked, fetches the blade (walking over it or
// with the level's summon gesture), aims with the stick while spinning up, releases, and presses
// the next-level button after each victory, until every level has been won once.
//
// Output (stdout), once per level and once for the consent step:
//   level N: won in S s game time, C cuts, best combo B      (or: level N: not won after S s)
//   consent: asked | consent: not needed
// The run ends (Application::Quit) when every level was won, or when a level is not won within
// its time limit. Decisions read the game's state; actions are injected fingers only. Plans are
// made in world space (aim, walks, places to stand) and turned into screen pixels only where a
// finger is put down, so the bot plays alike on every screen size.

#include <cstdint>
#include <vector>

namespace velmora::engine {
class Runtime;
}

namespace velmora::app {

struct AutoplayOptions {
  double levelTimeLimit = 240;  ///< game seconds before a level counts as not won
  /// End the run (exit code 0) at a moment of the first level played, for a picture of it: 1 s
  /// after it starts, 0.3 s after its first cut, 1.5 s after its victory. None: play them all.
  enum class StopAt { None, Start, Cut, Victory } stopAt = StopAt::None;
  /// End the run (exit code 0) once this many levels were won; 0: every level.
  int levels = 0;
  /// End the run (exit code 0) after the first attempt at a level, won, lost or out of time: one
  /// sample of how the level plays (the difficulty report).
  bool oneAttempt = false;

  // A handicapped player (both 0: the bot at its best).
  /// Seconds the bot waits before each decision it acts on: slower reactions.
  double reactionSeconds = 0;
  /// Standard deviation, in degrees, of a random turn of every throw's planned direction.
  float aimNoiseDegrees = 0;
  /// Seeds the aim noise (the game's own random numbers are left alone).
  std::uint64_t noiseSeed = 1;
};

/// How one attempt at a level went, as the bot saw it.
struct AutoplayAttempt {
  int level = 0;            ///< build index
  bool won = false;         ///< false: lost (out of hearts) or out of time
  double seconds = 0;       ///< game time from the level's start to its end
  int throws = 0;           ///< the player's throws (the level's own count)
  int heartsLost = 0;       ///< hearts at the start minus hearts at the end
};

/// Adds the bot to `runtime` (with the touch and user-interface systems it plays through).
void StartAutoplay(engine::Runtime& runtime, AutoplayOptions options = {});

/// 0 when every level was won by the bot of `runtime`, 1 otherwise (also before the run ended or
/// without a bot).
int AutoplayExitCode(const engine::Runtime& runtime);

/// The attempts the bot of `runtime` has finished, in order (empty without a bot).
std::vector<AutoplayAttempt> AutoplayAttempts(const engine::Runtime& runtime);

}  // namespace velmora::app
