#pragma once
// BigValue's arithmetic the way its rules are written: one decade (or one thousand) per loop turn,
// every loop group under the shared guard of 100 steps. The library computes the same results
// with the step counts worked out at once; this is the yardstick it is checked against.
//
// The mantissa type is a parameter: with double it is the written algorithm as it runs, rounding
// at every step (up to some twenty units in the last place over a long alignment, and across a
// unit boundary where a round number meets one); with exact rationals it is the same steps
// without rounding, the result the one-step computation has to reproduce.
//
// Beyond the written steps it follows the library's two rules for the double range, decade by
// decade as well: a mantissa is never scaled past the largest double (the scaling stops, or goes
// the other way where the rules only say "to a multiple of 3"), and an operand that the guard
// leaves unaligned is scaled down to meet the other one.

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora::testing {

template <class T>
struct StepByStep {
  T m = 0;
  int64_t e = 0;
};

namespace step_by_step {

constexpr int kGuard = 100;

inline double Abs(double m) {
  return std::fabs(m);
}
inline mpq_class Abs(const mpq_class& m) {
  return abs(m);
}
inline bool Finite(double m) {
  return std::isfinite(m);
}
inline bool Finite(const mpq_class&) {
  return true;
}

template <class T>
bool WouldOverflow(const T& m, int factor) {
  return Finite(m) && Abs(m) > T(std::numeric_limits<double>::max()) / factor;
}

// Lowers e to a multiple of 3 (remainder toward zero), at most `limit` steps; where the mantissa
// would leave the double range, raises e to the multiple of 3 above instead.
template <class T>
void LowerToGrid(StepByStep<T>& r, int& steps, int limit) {
  while (r.e % 3 != 0 && steps < limit) {
    if (WouldOverflow(r.m, 10)) {
      while (r.e % 3 != 0) {
        r.m /= 10;
        ++r.e;
      }
      return;
    }
    r.m *= 10;
    --r.e;
    ++steps;
  }
}

template <class T>
void Regenerate(StepByStep<T>& r) {
  int steps = 0;
  LowerToGrid(r, steps, std::numeric_limits<int>::max());
}

template <class T>
void Setter(StepByStep<T>& r, T v) {
  int steps = 0;
  r.m = v;
  while (r.m >= 1000 && steps < kGuard) {
    r.m /= 1000;
    r.e += 3;
    ++steps;
  }
  if (r.m < 1) {
    while (r.e >= 3 && steps < kGuard) {
      if (WouldOverflow(r.m, 1000)) break;
      r.m *= 1000;
      r.e -= 3;
      ++steps;
      if (r.m >= 1) break;
    }
  }
  LowerToGrid(r, steps, kGuard);
  while (r.e < 0 && steps < kGuard) {
    r.m /= 10;
    ++r.e;
    ++steps;
  }
}

// m brought down from exponent `from` to exponent `to` (>= from), decade by decade.
template <class T>
T AlignDown(T m, int64_t from, int64_t to) {
  for (int64_t e = from; e < to && m != 0; ++e) m /= 10;
  return m;
}

template <class T>
StepByStep<T> Add(StepByStep<T> a, const StepByStep<T>& b) {
  T sum = 0;
  if (a.e != b.e) {
    const StepByStep<T>& hi = a.e > b.e ? a : b;
    const StepByStep<T>& lo = a.e > b.e ? b : a;
    T m = hi.m;
    int64_t w = hi.e;
    for (int steps = 0; w > lo.e && steps < kGuard && !WouldOverflow(m, 10); ++steps) {
      m *= 10;
      --w;
    }
    sum = m + AlignDown(lo.m, lo.e, w);
    a.e = w;
  } else {
    sum = a.m + b.m;
    if (!Finite(sum) && Finite(a.m) && Finite(b.m)) {
      sum = a.m / 1000 + b.m / 1000;
      a.e += 3;
    }
  }
  Setter(a, sum);
  int steps = 0;
  LowerToGrid(a, steps, kGuard);
  return a;
}

template <class T>
StepByStep<T> Subtract(StepByStep<T> a, const StepByStep<T>& b) {
  T theirs = b.m;
  if (b.e < a.e) {
    theirs = AlignDown(theirs, b.e, a.e);
  } else if (b.e > a.e) {
    int64_t w = b.e;
    for (int steps = 0; w > a.e && steps < kGuard && !WouldOverflow(theirs, 10); ++steps) {
      theirs *= 10;
      --w;
    }
    a.m = AlignDown(a.m, a.e, w);
    a.e = w;
  }
  T difference = a.m - theirs;
  if (!Finite(difference) && Finite(a.m) && Finite(theirs)) {
    difference = a.m / 1000 - theirs / 1000;
    a.e += 3;
  }
  a.m = difference;
  Regenerate(a);
  Setter(a, a.m);
  return a;
}

// Splits a product or quotient that would leave the double range into decades (double only: an
// exact mantissa never leaves it).
inline int64_t Order(double m) {
  return m == 0 ? 0 : static_cast<int64_t>(std::floor(std::log10(std::fabs(m))));
}
inline double Decades(double m, int64_t order) {
  return m / std::pow(10.0, static_cast<double>(order));
}

template <class T>
StepByStep<T> Multiply(StepByStep<T> a, const StepByStep<T>& b) {
  a.e += b.e;
  T product = a.m * b.m;
  if constexpr (std::is_same_v<T, double>) {
    if (std::isinf(product) && std::isfinite(a.m) && std::isfinite(b.m)) {
      product = Decades(a.m, Order(a.m)) * Decades(b.m, Order(b.m));
      a.e += Order(a.m) + Order(b.m);
    }
  }
  a.m = product;
  Regenerate(a);
  Setter(a, a.m);
  return a;
}

template <class T>
StepByStep<T> Divide(StepByStep<T> a, const StepByStep<T>& b) {
  if (b.m != 0) {
    a.e -= b.e;
    T quotient = a.m / b.m;
    if constexpr (std::is_same_v<T, double>) {
      if (std::isinf(quotient) && std::isfinite(a.m)) {
        quotient = Decades(a.m, Order(a.m)) / Decades(b.m, Order(b.m));
        a.e += Order(a.m) - Order(b.m);
      }
    }
    a.m = quotient;
  }
  Regenerate(a);
  Setter(a, a.m);
  return a;
}

}  // namespace step_by_step
}  // namespace velmora::testing
