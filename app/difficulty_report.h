#pragma once
// The difficulty report (spinslice --headless --difficulty-report [--seeds N]): every level of
// the build played by the autoplay bot and by a handicapped bot (slower reactions, noisy aim),
// one attempt per seed each, and a table on stdout per level: win rate, median time of the won
// attempts, their median throws and the hearts lost per attempt, the levels in the order a player
// meets them (chapter after chapter; within a chapter, easiest first), and whether that order's
// difficulty rises. Difficulty is the handicapped bot's game time per won attempt: what a level
// costs a player who is not perfect, losses included.
//
// Form of the output (tests read it):
//   difficulty report: L levels x S seeds, one attempt each, screen WxH
//   ... two lines naming the bots and the columns
//   chapter C: NAME - IDEA
//       N  scene_key   W%  T|-  K|-  H   W%  T|-  K|-  H   D|never
//   order: rises | order: falls at level N (D s per win after D s per win)
//
// Each attempt runs in a child process of its own: a run of the game is a whole program's state
// (the Core, the save, the scene cycle, the random generator), and children run side by side.
// POSIX only (fork); the page has no such report.

#include <filesystem>

#include "app/autoplay.h"

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::app {

struct DifficultyReportOptions {
  int seeds = 20;  ///< attempts per level and bot, seeds 1..seeds
  int jobs = 4;    ///< attempts played at once
  std::filesystem::path contentRoot;
  platform::TypeRegistry* registry = nullptr;  ///< every type registered; not owned
  /// Game seconds before an attempt counts as not won.
  double levelTimeLimit = 150;
  /// The handicapped bot: a quarter of a second late on every decision, aim off by 6 degrees
  /// (one standard deviation), about what a new player does with a thumb.
  AutoplayOptions handicap{.reactionSeconds = 0.5, .aimNoiseDegrees = 8};
};

/// Plays, prints the table on stdout. Exit code 0 when every attempt ran to its end, 1 when one
/// could not (a crashed or failed run, named on stderr).
[[nodiscard]] int RunDifficultyReport(const DifficultyReportOptions& options);

}  // namespace velmora::app
