#pragma once
// Time: the clocks of the current runtime's frame (static access for gameplay code).
//
// Three separate clocks, all advanced at the start of each frame:
//  - game time: the frame's unscaled delta times the time scale, at most maximumDeltaTime
//    (1/3 s) per frame; pauses at time scale 0. Invoke and WaitForSeconds use it.
//  - unscaled time: the frame's real delta, unscaled.
//  - real time since start: the sum of real deltas (a window run reads the steady clock; headless
//    runs and tests advance it by a fixed 1/60 s per frame unless asked for real time).
// The fixed step (default 1/50 s) runs FixedUpdate and physics as often as game time requires.
// Inside FixedUpdate, deltaTime() returns fixedDeltaTime() and time() the fixed-step time.

#include <cstdint>

namespace velmora::engine {

/// The clocks' state, owned by the runtime (Runtime::time()).
struct TimeState {
  double time = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double fixedAccumulator = 0;  // game time not yet consumed by fixed steps
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  // The frame's real seconds before the float rounding of unscaledDeltaTime: a replay feeds this
  // back, so that the double clocks add up to the same bits.
  double frameRealSeconds = 0;
  float fixedDeltaTime = 1.0f / 50.0f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  std::uint64_t frameCount = 0;
  bool inFixedTimeStep = false;
};

class Time {
 public:
  /// Game seconds of this frame (fixedDeltaTime inside a fixed step).
  static float deltaTime();
  /// Real seconds of this frame, unscaled (not clamped).
  static float unscaledDeltaTime();
  /// Game seconds since start, at the start of this frame (the fixed-step time inside one).
  static double time();
  /// Unscaled seconds since start, at the start of this frame.
  static double unscaledTime();
  /// Real seconds since the runtime started (the frame's value; see the clock note above).
  static double realtimeSinceStartup();
  /// Game time at the current or last fixed step.
  static double fixedTime();
  static float fixedDeltaTime();
  /// Sets the fixed step; seconds > 0.
  static void SetFixedDeltaTime(float seconds);
  static float timeScale();
  /// Sets the time scale; >= 0 (0 pauses game time, FixedUpdate and physics).
  static void SetTimeScale(float scale);
  /// The most game time one frame may carry (1/3 s).
  static float maximumDeltaTime();
  /// Frames begun since start (the first frame is 1).
  static std::uint64_t frameCount();
  static bool inFixedTimeStep();
};

}  // namespace velmora::engine
