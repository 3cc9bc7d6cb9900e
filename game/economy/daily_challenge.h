#pragma once
// The daily challenge: one level a day, the same for every player on the same UTC date of the
// unbiased clock. The date's day number seeds a fixed generator (no device, engine or process
// state takes part), which picks the level, a twist and where each target and bumper moves to.
// The day comes from a trusted clock only; otherwise the last trusted day's challenge stands.
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::game {

enum class DailyTwist : int32_t {
  SmallBlade = 0,   ///< the blade at 70% of its size
  LastHeart = 1,    ///< one heart only
  ShortCombos = 2,  ///< half the combo window
  StrongArm = 3,    ///< throws 30% stronger: the blade bounces further than it is used to
};
constexpr int32_t kDailyTwistCount = 4;

/// The player-facing name of a twist ("SMALL BLADE").
const char* DailyTwistName(DailyTwist twist);

struct DailyChallenge {
  int32_t day = 0;         ///< days since 0001-01-01 (UTC)
  int32_t buildIndex = 1;  ///< the level played
  uint64_t seed = 0;       ///< of the day; moves the level's objects
  DailyTwist twist = DailyTwist::SmallBlade;
  std::string date;  ///< "2027-01-05"

  friend bool operator==(const DailyChallenge&, const DailyChallenge&) = default;

  /// The seeded move of the level's `index`-th movable object (targets, then bumpers, in scene
  /// order): up to `reach` metres on each floor axis.
  void Offset(int32_t index, float reach, float& dx, float& dz) const;
};

/// The day number of UTC `ticks` (100 ns since 0001-01-01).
int32_t DayOfTicks(int64_t ticks);
/// The day to show: today's when the clock is trusted, otherwise `lastTrustedDay` (none when no
/// day was ever trusted: then there is no challenge to show).
std::optional<int32_t> ChallengeDay(bool trusted, int64_t nowTicks,
                                    std::optional<int32_t> lastTrustedDay);
/// The challenge of `day`, picking from `levels` (empty: levels 1 to 5).
DailyChallenge ChallengeFor(int32_t day, const std::vector<int32_t>& levels);

/// The streak after completing `day`, given the day completed last and the streak then: a day
/// completed again changes nothing, the next day adds one, a missed day starts over at 1.
int32_t StreakAfter(int32_t day, std::optional<int32_t> lastCompletedDay, int32_t streak);

}  // namespace velmora::game
