#include "game/economy/workshop.h"

#include <algorithm>

namespace velmora::game {

namespace {
constexpr double kTicksPerHour = 3600.0 * 10'000'000.0;
}  // namespace

WorkshopVisit VisitWorkshop(int64_t stampTicks, int64_t nowTicks, bool trusted,
                            double incomePerHour, double capHours) {
  WorkshopVisit visit;
  visit.stampTicks = stampTicks;
  visit.trusted = trusted;
  if (!trusted) return visit;
  if (stampTicks <= 0 || nowTicks <= stampTicks) {
    visit.stampTicks = nowTicks;
    return visit;
  }
  const double hours =
      std::min(static_cast<double>(nowTicks - stampTicks) / kTicksPerHour, std::max(capHours, 0.0));
  BigValue payout = BigValue(hours) * BigValue(std::max(incomePerHour, 0.0));
  payout.MakeSafe();
  payout = payout.Floored();
  // Less than a coin so far: the stamp stays, so that frequent looks (every clock refresh)
  // add up instead of each rounding its share away.
  if (payout < BigValue(1.0)) return visit;
  visit.stampTicks = nowTicks;
  visit.hoursPaid = hours;
  visit.payout = payout;
  return visit;
}

}  // namespace velmora::game
