#pragma once
// Where the random helpers draw from.
//
// Two kinds of source:
//  - the engine's global generator (shared by the whole game, seeded by nobody in the game),
//  reached
//    through GlobalRandom;
//  - a generator object owned and seeded by the caller: any type with Next(max) -> [0, max) and
//    Next(min, max) -> [min, max), or with the engine's Range(min, max) -> [min, max) (such as
//    engine::RandomGenerator). The helpers use it only for the call and never keep it.
//
// Threads: the global generator belongs to the main thread. Code on another thread passes its own
// generator object.

#include <concepts>
#include <cstdint>

namespace velmora {

template <class G>
concept RandomGenerator = requires(G& g, std::int32_t a) {
  { g.Next(a) } -> std::convertible_to<std::int32_t>;
  { g.Next(a, a) } -> std::convertible_to<std::int32_t>;
}
|| requires(G& g, int a) {
  { g.Range(a, a) } -> std::convertible_to<int>;
};

namespace detail {
/// A uniform integer in [0, max) from `g`.
template <RandomGenerator G>
std::int32_t Draw(G& g, std::int32_t max) {
  if constexpr (requires { g.Next(max); }) {
    return g.Next(max);
  } else {
    return g.Range(0, max);
  }
}
/// A uniform integer in [min, max) from `g`.
template <RandomGenerator G>
std::int32_t Draw(G& g, std::int32_t min, std::int32_t max) {
  if constexpr (requires { g.Next(min, max); }) {
    return g.Next(min, max);
  } else {
    return g.Range(min, max);
  }
}
}  // namespace detail

/// The engine's global generator, seen as a RandomGenerator.
class GlobalRandom {
 public:
  /// Uniform integer in [min, max); min itself when min == max. (min > max: whatever the engine's
  /// integer range gives; no caller passes it.)
  static std::int32_t Range(std::int32_t min, std::int32_t max);
  /// Uniform float in [min, max], both ends included.
  static float Range(float min, float max);
  /// Uniform float in [0, 1], both ends included.
  static float Value();

  std::int32_t Next(std::int32_t max) { return Range(0, max); }
  std::int32_t Next(std::int32_t min, std::int32_t max) { return Range(min, max); }
};

}  // namespace velmora
