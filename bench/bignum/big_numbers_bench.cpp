// BigInt against the bare GMP calls it wraps, and BigValue against plain double arithmetic, in
// the same run. Argument: operand size in bits (BigInt) or unused (BigValue).
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "bignum/big_int.h"
#include "bignum/big_value.h"
#include "platform/format/culture.h"

namespace velmora {
namespace {

// The same size and seed give the same number, so a BigInt benchmark and its GMP partner work on
// equal operands. get_z_bits may draw a shorter number, so the top bit is set afterwards: for 64
// bits that is bit 63.
mpz_class RandomOperand(int bits, unsigned seed) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(seed);
  mpz_class v = random.get_z_bits(bits);
  mpz_setbit(v.get_mpz_t(), static_cast<mp_bitcnt_t>(bits - 1));  // exactly `bits` long
  return v;
}

void BM_BigIntAdd(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  BigInt acc(RandomOperand(bits, 1));
  const BigInt b(RandomOperand(bits, 2));
  for (auto _ : state) {
    acc + b;
    benchmark::DoNotOptimize(acc);
  }
}

void BM_GmpAdd(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  mpz_class acc = RandomOperand(bits, 1);
  const mpz_class b = RandomOperand(bits, 2);
  for (auto _ : state) {
    // acc is both source and destination, so it accumulates: after n rounds it holds a + n * b.
    // The growth is small, about 20 bits in a million rounds, but two 64-bit operands with their
    // top bits set already need 65 bits after the first round.
    mpz_add(acc.get_mpz_t(), acc.get_mpz_t(), b.get_mpz_t());
    benchmark::DoNotOptimize(acc);
  }
}

void BM_BigIntAddInt64(benchmark::State& state) {
  BigInt acc(RandomOperand(static_cast<int>(state.range(0)), 1));
  int64_t step = -12345;
  benchmark::DoNotOptimize(step);
  for (auto _ : state) {
    acc + step;
    benchmark::DoNotOptimize(acc);
  }
}

void BM_GmpAddInt64(benchmark::State& state) {
  mpz_class acc = RandomOperand(static_cast<int>(state.range(0)), 1);
  int64_t step = -12345;
  // Makes the compiler treat step as unknown; otherwise it could fold the sign test below and drop
  // the branch from the measurement.
  benchmark::DoNotOptimize(step);
  for (auto _ : state) {
    // What a caller of bare GMP writes for a signed 64-bit operand.
    if (step >= 0) {
      mpz_add_ui(acc.get_mpz_t(), acc.get_mpz_t(), static_cast<unsigned long>(step));
    } else {
      // The magnitude is taken in unsigned arithmetic: with a 64-bit unsigned long, -12345 becomes
      // 2^64 - 12345, and 0 minus that wraps to 12345. Negating step itself would overflow for the
      // smallest int64_t.
      mpz_sub_ui(acc.get_mpz_t(), acc.get_mpz_t(), 0ul - static_cast<unsigned long>(step));
    }
    benchmark::DoNotOptimize(acc);
  }
}

// The product is written into the left operand, so each round restores it first (in both).
void BM_BigIntMultiply(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const BigInt a(RandomOperand(bits, 1));
  const BigInt b(RandomOperand(bits, 2));
  BigInt acc;
  for (auto _ : state) {
    // Without this copy the product would grow by about `bits` each round: 64, 128, 192 and so on.
    // The copy is part of the measured time.
    acc = a;
    acc* b;
    benchmark::DoNotOptimize(acc);
  }
}

void BM_GmpMultiply(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const mpz_class a = RandomOperand(bits, 1);
  const mpz_class b = RandomOperand(bits, 2);
  mpz_class acc;
  for (auto _ : state) {
    mpz_set(acc.get_mpz_t(), a.get_mpz_t());
    mpz_mul(acc.get_mpz_t(), acc.get_mpz_t(), b.get_mpz_t());
    benchmark::DoNotOptimize(acc);
  }
}

void BM_BigIntToFormattedString(benchmark::State& state) {
  // Holds the culture fixed while the benchmark runs, so the text does not depend on the machine's
  // settings.
  platform::ScopedCulture invariant(platform::Culture::Invariant());
  const BigInt v(RandomOperand(static_cast<int>(state.range(0)), 3));
  for (auto _ : state) benchmark::DoNotOptimize(v.ToFormattedString());
}

// The bare GMP text of the same value (all digits, no culture, no unit).
void BM_GmpGetStr(benchmark::State& state) {
  const mpz_class v = RandomOperand(static_cast<int>(state.range(0)), 3);
  for (auto _ : state) benchmark::DoNotOptimize(v.get_str(10));
}

constexpr size_t kPairs = 1024;

struct ValuePairs {
  std::array<BigValue, kPairs> a;
  std::array<BigValue, kPairs> b;
  std::array<double, kPairs> da;
  std::array<double, kPairs> db;
  // The fixed seed repeats the same pairs on each run of a build. Exponents are multiples of 3
  // from 0 to 60, so values stay below about 1e63 and the double copies are finite.
  ValuePairs() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> mantissa(1, 1000);
    std::uniform_int_distribution<int> group(0, 20);
    for (size_t i = 0; i < kPairs; ++i) {
      a[i] = BigValue::FromCore(mantissa(random), 3 * group(random));
      b[i] = BigValue::FromCore(mantissa(random), 3 * group(random));
      da[i] = a[i].ToDouble();
      db[i] = b[i].ToDouble();
    }
  }
};

// The table is built on the first call. Callers fetch it before their timing loop, so the building
// is not measured.
const ValuePairs& Pairs() {
  static const ValuePairs pairs;
  return pairs;
}

void BM_BigValueAdd(benchmark::State& state) {
  const ValuePairs& p = Pairs();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.a[i] + p.b[i]);
    // Wraps from 1023 back to 0. The double benchmarks step the index the same way, so this cost
    // is in both sides of the comparison.
    i = (i + 1) % kPairs;
  }
}

void BM_DoubleAdd(benchmark::State& state) {
  const ValuePairs& p = Pairs();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.da[i] + p.db[i]);
    i = (i + 1) % kPairs;
  }
}

void BM_BigValueLess(benchmark::State& state) {
  const ValuePairs& p = Pairs();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.a[i] < p.b[i]);
    i = (i + 1) % kPairs;
  }
}

void BM_DoubleLess(benchmark::State& state) {
  const ValuePairs& p = Pairs();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.da[i] < p.db[i]);
    i = (i + 1) % kPairs;
  }
}

// Values of mixed units, exponents 0 .. 300 in normal form, as an idle game's balances and
// prices are: the set that compare_break_infinity.sh measures the JavaScript library on.
struct MixedPairs {
  std::array<BigValue, kPairs> a;
  std::array<BigValue, kPairs> b;
  // Exponents reach 3 * 100 = 300 here, so a product can reach about 1e606, far beyond a double's
  // range of about 1.8e308.
  MixedPairs() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> mantissa(1, 1000);
    std::uniform_int_distribution<int> group(0, 100);
    for (size_t i = 0; i < kPairs; ++i) {
      a[i] = BigValue::FromCore(mantissa(random), 3 * group(random));
      b[i] = BigValue::FromCore(mantissa(random), 3 * group(random));
    }
  }
};

const MixedPairs& Mixed() {
  static const MixedPairs pairs;
  return pairs;
}

// Taking the operation as a template parameter lets the compiler inline each lambda into the loop,
// so no indirect call is timed with it.
template <class Operation>
void RunMixed(benchmark::State& state, Operation operation) {
  const MixedPairs& p = Mixed();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(operation(p.a[i], p.b[i]));
    i = (i + 1) % kPairs;
  }
  // Each round does one operation, so the reported items per second are operations per second. It
  // is set after the loop, when the iteration count is final.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_BigValueMixedAdd(benchmark::State& state) {
  RunMixed(state, [](const BigValue& a, const BigValue& b) { return a + b; });
}
void BM_BigValueMixedMultiply(benchmark::State& state) {
  RunMixed(state, [](const BigValue& a, const BigValue& b) { return a * b; });
}
void BM_BigValueMixedCompare(benchmark::State& state) {
  RunMixed(state, [](const BigValue& a, const BigValue& b) { return a < b; });
}

BENCHMARK(BM_BigValueMixedAdd);
BENCHMARK(BM_BigValueMixedMultiply);
BENCHMARK(BM_BigValueMixedCompare);
// The arguments are operand sizes in bits: with 64-bit limbs, 1, 16 and 256 limbs. Keep the sizes
// of a BigInt benchmark and its GMP partner equal, or their rows can't be compared.
BENCHMARK(BM_BigIntAdd)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_GmpAdd)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BigIntAddInt64)->Arg(1024);
BENCHMARK(BM_GmpAddInt64)->Arg(1024);
BENCHMARK(BM_BigIntMultiply)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_GmpMultiply)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BigIntToFormattedString)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_GmpGetStr)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BigValueAdd);
BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_BigValueLess);
BENCHMARK(BM_DoubleLess);

}  // namespace
}  // namespace velmora
