/*
 * Derives a whole challenge from a day number: the day is hashed into a seed, the seed is hashed
 * again to choose level and twist, and Offset later hashes the same seed with an object's index.
 * Nothing is stored, so equal days and equal level lists give equal challenges.
 */
#include "game/economy/daily_challenge.h"

#include <cstdio>

#include "platform/datetime/date_time.h"

namespace velmora::game {

namespace {

constexpr int64_t kTicksPerDay = 86'400LL * 10'000'000LL;

// SplitMix64: a fixed, portable mix, so every build on every device draws the same challenge.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215/16777216, so
// rounding can never produce 1.
float Unit(uint64_t bits) {
  return static_cast<float>(bits >> 40) / static_cast<float>(1ULL << 24);  // [0, 1)
}

}  // namespace

const char* DailyTwistName(DailyTwist twist) {
  switch (twist) {
    case DailyTwist::SmallBlade:
      return "SMALL BLADE";
    case DailyTwist::LastHeart:
      return "LAST HEART";
    case DailyTwist::ShortCombos:
      return "SHORT COMBOS";
    case DailyTwist::StrongArm:
      return "STRONG ARM";
  }
  return "";
}

void DailyChallenge::Offset(int32_t index, float reach, float& dx, float& dz) const {
  // The index is hashed before it meets the seed, so neighbouring objects get unrelated moves; dz
  // hashes once more so it does not follow dx.
  const uint64_t bits = Mix(seed ^ Mix(static_cast<uint64_t>(index) + 1));
  dx = (Unit(bits) * 2 - 1) * reach;
  dz = (Unit(Mix(bits)) * 2 - 1) * reach;
}

int32_t DayOfTicks(int64_t ticks) {
  return static_cast<int32_t>((ticks < 0 ? 0 : ticks) / kTicksPerDay);
}

std::optional<int32_t> ChallengeDay(bool trusted, int64_t nowTicks,
                                    std::optional<int32_t> lastTrustedDay) {
  if (trusted) return DayOfTicks(nowTicks);
  return lastTrustedDay;
}

DailyChallenge ChallengeFor(int32_t day, const std::vector<int32_t>& levels) {
  DailyChallenge c;
  c.day = day;
  c.seed = Mix(0x5370696E536C6963ULL ^ static_cast<uint64_t>(day));
  const uint64_t pick = Mix(c.seed);
  if (levels.empty()) {
    c.buildIndex = 1 + static_cast<int32_t>(pick % 5);
  } else {
    // The order and length of the list matter: editing either can change the level drawn for a
    // given day.
    c.buildIndex = levels[pick % levels.size()];
  }
  // Uses the upper half of the hash, so the twist is not tied to the low bits that chose the
  // level.
  c.twist = static_cast<DailyTwist>((pick >> 32) % kDailyTwistCount);
  platform::DateTime date(static_cast<int64_t>(day) * kTicksPerDay, platform::DateTimeKind::Utc);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
  c.date = text;
  return c;
}

// With day 10 completed last at streak 3, day 10 gives 3, day 11 gives 4 and day 13 gives 1.
int32_t StreakAfter(int32_t day, std::optional<int32_t> lastCompletedDay, int32_t streak) {
  if (lastCompletedDay && *lastCompletedDay == day) return streak;
  if (lastCompletedDay && *lastCompletedDay == day - 1) return streak + 1;
  return 1;
}

}  // namespace velmora::game
