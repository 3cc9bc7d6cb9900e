#pragma once
// The level events the game sends through the analytics service, so that every platform the
// service feeds gets them (the collector's level-balance report reads them, tools/collection):
//
//   "level_start" {level}                                   an attempt began
//   "level_won"   {level, seconds, throws, heartsLost}      the attempt was won
//   "level_lost"  {level, seconds, throws, heartsLost}      the player ran out of hearts
//   "level_quit"  {level, seconds, throws, heartsLost}      the run ended, or the player left
//                                                           the level, mid-attempt
//
// `level` is the level scene's name ("level_3"), `seconds` the attempt's game time, `throws` the
// player's throws, `heartsLost` the hearts the player lost in it. Nothing is sent when no Core
// runs (test scenes) or while the service is not tracking. Main thread.

#include <string>

namespace velmora::game {

inline constexpr const char* kLevelStartEvent = "level_start";
inline constexpr const char* kLevelWonEvent = "level_won";
inline constexpr const char* kLevelLostEvent = "level_lost";
inline constexpr const char* kLevelQuitEvent = "level_quit";

/// How an attempt stood when it ended.
struct LevelAttempt {
  std::string level;
  double seconds = 0;
  int throws = 0;
  int heartsLost = 0;
};

/// "level_start" for `level`.
void SendLevelStart(const std::string& level);
/// One of the ending events (kLevelWonEvent, kLevelLostEvent, kLevelQuitEvent) for `attempt`.
void SendLevelEnd(const char* event, const LevelAttempt& attempt);

}  // namespace velmora::game
