#pragma once
// System: a hook into the frame loop for engine subsystems (physics, rendering, input, tweens).
// The runtime calls the entry points of its systems in the order they were added.

namespace velmora::engine {

class Runtime;

/// What a system's time counts towards in the runtime's per-system frame times (FrameTimes).
enum class SystemGroup { Other, Physics, Rendering, Ui };

class System {
 public:
  virtual ~System() = default;
  /// At the start of the frame, after the clocks advanced and before Start (input polling).
  virtual void BeginFrame(Runtime&) {}
  /// Once per fixed step, after every FixedUpdate of that step: step the simulation by `seconds`
  /// (the fixed delta) and dispatch trigger and collision callbacks (SendTriggerEnter, ...).
  virtual void FixedStep(Runtime&, float seconds) { (void)seconds; }
  /// After Update, resumed routines and due delayed calls, before LateUpdate (tweens).
  virtual void AfterUpdate(Runtime&) {}
  /// After LateUpdate: draw the frame (headless runs may have no render system).
  virtual void Render(Runtime&) {}
  /// At the end of the frame, after deferred destroys and a scene change.
  virtual void EndFrame(Runtime&) {}
  /// The frame-time group of this system's FixedStep and Render calls.
  virtual SystemGroup group() const { return SystemGroup::Other; }
};

}  // namespace velmora::engine
