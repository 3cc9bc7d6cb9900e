#pragma once
// The workshop: coins for the real time the player was away, read from the unbiased clock. It
// pays only on a time the clock trusts (ConfidenceIsHigh: a network time, and the running time
// counted on from it), at most `capHours` per visit, and stamps the visit with that time. On a
// time the clock does not trust (the network never answered, so the clock started from the
// device's date) it pays nothing and keeps the old stamp: the hours away are paid once a trusted
// time arrives, so moving the device date forward gains nothing and moving it back loses
// nothing. Pure functions; any thread.

#include <cstdint>

#include "bignum/big_value.h"

namespace velmora::game {

/// One look at the workshop.
struct WorkshopVisit {
  BigValue payout;         ///< coins earned, 0 when nothing is paid
  double hoursPaid = 0;    ///< hours of absence paid (after the cap)
  int64_t stampTicks = 0;  ///< the stamp to keep after this visit
  bool trusted = false;    ///< the clock's time was trusted
};

/// `stampTicks`: the last visit's trusted UTC ticks (0: never). `nowTicks`: the clock's UTC
/// ticks; `trusted`: the clock's confidence. A first trusted visit, or a trusted time before the
/// stamp (a stamp from a wrong clock), starts the count at now and pays nothing.
WorkshopVisit VisitWorkshop(int64_t stampTicks, int64_t nowTicks, bool trusted,
                            double incomePerHour, double capHours);

}  // namespace velmora::game
