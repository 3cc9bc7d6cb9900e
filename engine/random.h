#pragma once
// Random numbers. RandomGenerator is an object a caller owns (seeded or not); Random is the
// running runtime's generator (unseeded by default, seeded with --seed S or InitState). Each
// runtime draws from its own (runtime_owned.h): seeded while no runtime runs, it is where the
// runtimes made afterwards start.
//   Range(int min, int max)     -> [min, max)
//   Range(float min, float max) -> [min, max], both ends included
//   value()                     -> [0, 1], both ends included
// Integer ranges with max < min draw from (max, min]; with max == min they return min.

#include <cstdint>

#include "engine/math.h"

namespace velmora::engine {

class RandomGenerator {
 public:
  /// Seeded from the operating system's entropy.
  RandomGenerator();
  explicit RandomGenerator(std::uint64_t seed);
  void Seed(std::uint64_t seed);

  int Range(int min, int max);
  float Range(float min, float max);
  float value();
  /// A point inside / on the unit sphere, inside the unit circle; a uniformly random rotation.
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Vector2 insideUnitCircle();
  Quaternion rotation();
  /// 32 uniformly random bits.
  std::uint32_t NextBits();

 private:
  std::uint64_t state_[2];
};

class Random {
 public:
  static void InitState(std::uint64_t seed);
  static int Range(int min, int max) { return Global().Range(min, max); }
  static float Range(float min, float max) { return Global().Range(min, max); }
  static float value() { return Global().value(); }
  static Vector3 insideUnitSphere() { return Global().insideUnitSphere(); }
  static Vector3 onUnitSphere() { return Global().onUnitSphere(); }
  static Vector2 insideUnitCircle() { return Global().insideUnitCircle(); }
  static Quaternion rotation() { return Global().rotation(); }
  /// The running runtime's generator itself. Main thread only.
  static RandomGenerator& Global();
};

}  // namespace velmora::engine
