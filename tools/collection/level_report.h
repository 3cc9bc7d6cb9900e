#pragma once
// The level-balance report: what the stored analytics records say about each level.
//
// It reads the game's level events (records of kind "event"):
//   "level_start" {level}                                   an attempt began
//   "level_won"   {level, seconds, throws, heartsLost}      the attempt was won
//   "level_lost"  {level, seconds, throws, heartsLost}      the player ran out of hearts
//   "level_quit"  {level, seconds, throws, heartsLost}      the run ended mid-attempt
// and other records only for the totals. `level` is the level scene's name. Per level: the funnel
// of starts, wins, losses and quits, the time to win, throws and hearts lost of won attempts
// (median and quartiles), and how many sessions ended at that level, and how.

#include <map>
#include <string>
#include <vector>

#include "analytics/delivery_record.h"

namespace velmora::collection {

struct Spread {
  std::size_t count = 0;
  double p25 = 0, median = 0, p75 = 0, max = 0;
};

struct LevelFigures {
  std::string level;
  std::size_t starts = 0, wins = 0, losses = 0, quits = 0;
  Spread secondsToWin, throwsToWin, heartsLostToWin;
  /// Sessions whose last level event was at this level, by that event ("level_won", ...).
  std::map<std::string, std::size_t> sessionsEndedBy;
};

struct LevelReport {
  std::size_t records = 0, installs = 0, sessions = 0;
  std::int64_t firstMs = 0, lastMs = 0;
  std::vector<LevelFigures> levels;  ///< in play order: by the number in the name, then by name
};

/// The figures of `records` (each counted once; the store has deduplicated them).
[[nodiscard]] LevelReport MakeLevelReport(const std::vector<DeliveryRecord>& records);

/// A self-contained HTML page (inline SVG plots and CSS, no script, nothing fetched). `title`
/// names the source ("sqlite:/tmp/events.sqlite").
[[nodiscard]] std::string RenderLevelReport(const LevelReport& report, const std::string& title);

}  // namespace velmora::collection
