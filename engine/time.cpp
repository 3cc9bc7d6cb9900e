/*
 * Gives static access to the clocks of whichever runtime is current, looked up again on each call.
 * The getters read values that stay put between clock advances, so callers within one frame or
 * fixed step agree. The two setters write straight into the same state.
 */
#include "engine/time.h"


#include "engine/runtime.h"
#include "platform/errors/assert.h"

namespace velmora::engine {
namespace {
TimeState& State() {
  // Setters called without a runtime write here too, and those values do not carry over to a
  // runtime created later.
  static TimeState idle;  // read when no runtime exists: every clock at zero
  Runtime* rt = Runtime::Current();
  return rt ? rt->time() : idle;
}
}  // namespace

float Time::deltaTime() {
  const TimeState& t = State();
  // Lets the same movement code work in Update and FixedUpdate: by default it sees 0.02 inside a
  // fixed step, whatever the frame took.
  return t.inFixedTimeStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
  return State().unscaledDeltaTime;
}
double Time::time() {
  const TimeState& t = State();
  return t.inFixedTimeStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() {
  return State().unscaledTime;
}
double Time::realtimeSinceStartup() {
  return State().realtimeSinceStartup;
}
double Time::fixedTime() {
  return State().fixedTime;
}
float Time::fixedDeltaTime() {
  return State().fixedDeltaTime;
}

void Time::SetFixedDeltaTime(float seconds) {
  VELMORA_ASSERT(seconds > 0, "SetFixedDeltaTime: the fixed step must be positive");
  // Should execution continue past the assertion, a zero or negative step leaves the old one in
  // force.
  if (seconds > 0) State().fixedDeltaTime = seconds;
}

float Time::timeScale() {
  return State().timeScale;
}

void Time::SetTimeScale(float scale) {
  VELMORA_ASSERT(scale >= 0, "SetTimeScale: the time scale cannot be negative");
  State().timeScale = scale < 0 ? 0 : scale;
}

float Time::maximumDeltaTime() {
  return State().maximumDeltaTime;
}
std::uint64_t Time::frameCount() {
  return State().frameCount;
}
bool Time::inFixedTimeStep() {
  return State().inFixedTimeStep;
}

}  // namespace velmora::engine
