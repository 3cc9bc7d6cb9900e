// The workshop's pay for time away and the daily challenge's choice, as functions of the clock's
// time and confidence; the same with a running Core is in economy_service_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

#include "game/economy/daily_challenge.h"
#include "game/economy/workshop.h"
#include "platform/datetime/date_time.h"

namespace velmora::game {
namespace {

constexpr int64_t kHour = 3600LL * 10'000'000LL;
const int64_t kT0 = platform::DateTime(2027, 3, 1, 10, 0, 0, platform::DateTimeKind::Utc).Ticks();

TEST(Workshop, PaysTrustedHoursAwayUpToTheCapAndNothingOnAnUntrustedTime) {
  const struct {
    const char* name;
    int64_t stamp;
    int64_t now;
    bool trusted;
    double payout;
    double hours;
    int64_t stampAfter;
  } cases[] = {
      {"the first visit starts the count", 0, kT0, true, 0, 0, kT0},
      {"three hours away", kT0, kT0 + 3 * kHour, true, 120, 3, kT0 + 3 * kHour},
      {"half an hour", kT0, kT0 + kHour / 2, true, 20, 0.5, kT0 + kHour / 2},
      {"eight hours at most", kT0, kT0 + 30 * kHour, true, 320, 8, kT0 + 30 * kHour},
      {"less than a coin keeps the stamp", kT0, kT0 + kHour / 100, true, 0, 0, kT0},
      {"an untrusted later date pays nothing", kT0, kT0 + 120 * kHour, false, 0, 0, kT0},
      {"an untrusted earlier date loses nothing", kT0, kT0 - 120 * kHour, false, 0, 0, kT0},
      {"an untrusted first visit stamps nothing", 0, kT0, false, 0, 0, 0},
      {"a trusted time before the stamp restarts the count", kT0, kT0 - kHour, true, 0, 0,
       kT0 - kHour},
  };
  for (const auto& c : cases) {
    const WorkshopVisit visit = VisitWorkshop(c.stamp, c.now, c.trusted, 40, 8);
    EXPECT_EQ(visit.payout, BigValue(c.payout)) << c.name;
    EXPECT_DOUBLE_EQ(visit.hoursPaid, c.hours) << c.name;
    EXPECT_EQ(visit.stampTicks, c.stampAfter) << c.name;
  }
}

TEST(Workshop, FrequentLooksAddUpToWhatOneLookWouldPay) {
  // A look at every clock refresh (64 s) for two hours pays what one look after two hours does,
  // to within the coin the last look leaves unpaid.
  int64_t stamp = kT0;
  BigValue total;
  const int64_t step = 64 * 10'000'000LL;
  for (int64_t now = kT0 + step; now <= kT0 + 2 * kHour; now += step) {
    WorkshopVisit v = VisitWorkshop(stamp, now, true, 40, 8);
    total = total + v.payout;
    stamp = v.stampTicks;
  }
  EXPECT_GE(total.ToDouble(), 79 - 40);  // whole coins: each payout drops under a coin
  EXPECT_LE(total.ToDouble(), 80);
}

TEST(DailyChallenge, FixedDatesGiveFixedChallenges) {
  // The same for every player and every build: these are what those dates show.
  const struct {
    platform::DateTime date;
    const char* text;
  } dates[] = {
      {platform::DateTime(2027, 1, 5, 0, 0, 0, platform::DateTimeKind::Utc), "2027-01-05"},
      {platform::DateTime(2027, 1, 5, 23, 59, 59, platform::DateTimeKind::Utc), "2027-01-05"},
      {platform::DateTime(2028, 2, 29, 12, 0, 0, platform::DateTimeKind::Utc), "2028-02-29"},
  };
  const std::vector<int32_t> levels{1, 2, 3, 4, 5};
  for (const auto& d : dates) {
    const DailyChallenge c = ChallengeFor(DayOfTicks(d.date.Ticks()), levels);
    EXPECT_EQ(c.date, d.text);
    EXPECT_GE(c.buildIndex, 1);
    EXPECT_LE(c.buildIndex, 5);
    const DailyChallenge again = ChallengeFor(DayOfTicks(d.date.Ticks()), levels);
    EXPECT_EQ(again.buildIndex, c.buildIndex);
    EXPECT_EQ(again.twist, c.twist);
    EXPECT_EQ(again.seed, c.seed);
  }
  // Worked out apart from this code (SplitMix64 of the day number 739985 and 740405): a change
  // of the generator would hand players of one date different levels in different versions.
  const DailyChallenge jan5 = ChallengeFor(DayOfTicks(dates[0].date.Ticks()), levels);
  const DailyChallenge leap = ChallengeFor(DayOfTicks(dates[2].date.Ticks()), levels);
  EXPECT_EQ(jan5.buildIndex, 1);
  EXPECT_EQ(jan5.twist, DailyTwist::StrongArm);
  EXPECT_EQ(leap.buildIndex, 3);
  EXPECT_EQ(leap.twist, DailyTwist::LastHeart);
}

TEST(DailyChallenge, AYearOfDaysUsesEveryLevelAndTwistAndMovesObjectsWithinReach) {
  std::set<int32_t> levels;
  std::set<DailyTwist> twists;
  std::set<std::pair<int32_t, DailyTwist>> pairs;
  const int32_t first = DayOfTicks(kT0);
  for (int32_t day = first; day < first + 365; ++day) {
    const DailyChallenge c = ChallengeFor(day, {});
    levels.insert(c.buildIndex);
    twists.insert(c.twist);
    pairs.insert({c.buildIndex, c.twist});
    for (int32_t i = 0; i < 12; ++i) {
      float dx = 0, dz = 0;
      c.Offset(i, 0.8f, dx, dz);
      ASSERT_LE(std::abs(dx), 0.8f);
      ASSERT_LE(std::abs(dz), 0.8f);
    }
  }
  EXPECT_EQ(levels, (std::set<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(twists.size(), static_cast<size_t>(kDailyTwistCount));
  EXPECT_GE(pairs.size(), 18u) << "most level and twist pairs come up within a year";
  // Two days with the same level still move their objects differently.
  float a = 0, b = 0, z = 0;
  ChallengeFor(first, {}).Offset(0, 1, a, z);
  ChallengeFor(first + 1, {}).Offset(0, 1, b, z);
  EXPECT_NE(a, b);
}

TEST(DailyChallenge, AnUntrustedClockShowsTheLastTrustedDay) {
  const int32_t today = DayOfTicks(kT0);
  EXPECT_EQ(ChallengeDay(true, kT0, today - 3), today);
  EXPECT_EQ(ChallengeDay(false, kT0 + 400 * 24 * kHour, today - 3), today - 3);
  EXPECT_EQ(ChallengeDay(false, kT0, std::nullopt), std::nullopt);
}

TEST(DailyChallenge, TheStreakGrowsDayByDayAndStartsOverAfterAMissedDay) {
  const struct {
    int32_t day;
    std::optional<int32_t> last;
    int32_t streak;
    int32_t after;
  } cases[] = {
      {100, std::nullopt, 0, 1}, {101, 100, 1, 2}, {101, 101, 2, 2},
      {105, 101, 2, 1},          {90, 101, 4, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(StreakAfter(c.day, c.last, c.streak), c.after) << c.day;
}

}  // namespace
}  // namespace velmora::game
