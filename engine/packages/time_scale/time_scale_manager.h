#pragma once
// TimeScaleManager: owns the game's time scale and eases it towards a target, so that slow motion
// comes in and goes out smoothly instead of snapping. One per scene; gameplay and effect bundles
// ask it for a target (SetTargetTimeScale) and never set Time's scale themselves while it runs.
//
// The approach runs on unscaled time (it must keep working while game time is slowed or paused):
// every frame the scale moves exponentially towards the target with `approachRate` (per second)
// and snaps onto it once within 0.001. `approachRate` 0 (or less) applies targets at once.
// While disabled it leaves the time scale alone. When destroyed it restores the normal scale 1,
// so a scene change in the middle of a slow motion never leaves the next scene slowed.
//
// Content fields: "targetTimeScale" (1, >= 0), "approachRate" (8 per second).

#include "engine/behaviour.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class TimeScaleManager : public Behaviour {
 public:
  float targetTimeScale = 1.0f;
  float approachRate = 8.0f;

  /// The scale the manager eases towards (negative values count as 0).
  void SetTargetTimeScale(float scale);
  float TargetTimeScale() const { return targetTimeScale; }
  /// Sets target and time scale at once (no easing).
  void SetTimeScaleImmediate(float scale);
  /// True while the time scale has not reached the target.
  bool IsApproaching() const;

  /// The scene's manager (the first active one), or null.
  static TimeScaleManager* Find();

  static void Reflect(platform::TypeBuilder<TimeScaleManager>& type);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

/// Registers TimeScaleManager in assembly "velmora.engine.time_scale".
void RegisterTimeScaleTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
