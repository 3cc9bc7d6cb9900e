/*
 * Expands a 64-bit seed into two state words and derives every number, point and rotation from the
 * 32-bit draws of NextBits. Integer ranges, value() and the points inside shapes redraw unsuitable
 * results instead of folding them in, so the number of draws per call varies. Random's static
 * calls share one generator through Global(), so each call shifts what the next one gets.
 */
#include "engine/random.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/geometric.hpp>

#include "engine/runtime_owned.h"

namespace velmora::engine {
namespace {
// Advances x in place, so successive calls yield different words from one seed.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

RandomGenerator::RandomGenerator() {
  std::random_device device;
  Seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
}

RandomGenerator::RandomGenerator(std::uint64_t seed) {
  Seed(seed);
}

void RandomGenerator::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  state_[0] = SplitMix(x);
  state_[1] = SplitMix(x);
  // An all-zero state would only ever produce zeros, so one bit is forced on.
  if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;
}

std::uint32_t RandomGenerator::NextBits() {
  // xoroshiro128**
  std::uint64_t s0 = state_[0], s1 = state_[1];
  std::uint64_t result = Rotl(s0 * 5, 7) * 9;
  s1 ^= s0;
  state_[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
  state_[1] = Rotl(s1, 37);
  return static_cast<std::uint32_t>(result >> 32);
}

int RandomGenerator::Range(int min, int max) {
  if (min == max) return min;
  bool swapped = max < min;
  // Range(5, 2) gets lo 3 and span 3, hence 3 to 5. The 64-bit arithmetic keeps INT_MIN to INT_MAX
  // from overflowing.
  std::int64_t lo = swapped ? static_cast<std::int64_t>(max) + 1 : min;
  std::uint64_t span = swapped ? static_cast<std::uint64_t>(static_cast<std::int64_t>(min) - max)
                               : static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  std::uint64_t limit = (0x100000000ull / span) * span;
  // For span 3 the limit is 4294967295, so just the top draw is repeated. Equal bounds returned
  // earlier, so span is never 0.
  std::uint64_t r;
  do {
    r = NextBits();
  } while (r >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

float RandomGenerator::value() {
  // 2^24 + 1 equally likely steps, both 0 and 1 included.
  constexpr std::uint32_t kSteps = (1u << 24) + 1;
  std::uint32_t r;
  do {
    r = NextBits() >> 7;  // 25 bits
  } while (r >= kSteps);
  // Floats hold integers up to 2^24 exactly, so r = 2^24 gives exactly 1.
  return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float RandomGenerator::Range(float min, float max) {
  float v = min + (max - min) * value();
  float lo = std::min(min, max), hi = std::max(min, max);
  // Rounding may carry v just past a bound; sorting the bounds first lets min exceed max.
  return std::clamp(v, lo, hi);
}

Vector3 RandomGenerator::insideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    // About 52% of the cube's points fall inside the sphere, so a few tries usually suffice.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector3 RandomGenerator::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float l = glm::length(p);
    // Very short vectors are redrawn, as dividing by a length near zero loses the direction.
    if (l > 1e-4f) return p / l;
  }
}

Vector2 RandomGenerator::insideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Quaternion RandomGenerator::rotation() {
  // Shoemake's uniform rotation.
  float u1 = value(), u2 = value() * 6.28318530718f, u3 = value() * 6.28318530718f;
  // a² + b² = 1 already makes the quaternion unit length; normalizing removes rounding error.
  float a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return glm::normalize(
      Quaternion(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

namespace {
struct GlobalRandom : System {
  RandomGenerator generator;
};
}  // namespace

RandomGenerator& Random::Global() {
  return RuntimeOwnedSetting<GlobalRandom>().generator;
}

void Random::InitState(std::uint64_t seed) {
  Global().Seed(seed);
}

}  // namespace velmora::engine
