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
};

/// Adds the bot to `runtime` (with the touch and user-interface systems it plays through).
void StartAutoplay(engine::Runtime& runtime, AutoplayOptions options = {});

/// 0 when every level was won by the bot of `runtime`, 1 otherwise (also before the run ended or
/// without a bot).
int AutoplayExitCode(const engine::Runtime& runtime);

}  // namespace velmora::app
