#pragma once
// Presentation: the systems that put a runtime on screen -- touch input, the 3D render system and
// the UI system after it -- set up on the current GL context, and wired to the packages: the
// camera brain's field of view, the feedback player's particle bursts, the debug console's
// counters (physics bodies). Used by the window host, the screenshot run and tests.

#include <string>

#include "platform/event/handler_id.h"

namespace velmora::engine {

class Runtime;
class RenderSystem;
class UiSystem;

struct Presentation {
  RenderSystem* render = nullptr;
  UiSystem* ui = nullptr;
  bool feedbackHooked = false;
  platform::HandlerId particlesHandler{};
  platform::HandlerId stopHandler{};
};

// Adds the systems to `runtime` (the GL context must be current). False with `error` when the
// renderer cannot start.
[[nodiscard]] bool AttachPresentation(Runtime& runtime, bool offscreen, Presentation& out,
                                      std::string& error);
// Frees the systems' GL objects and unhooks the feedback player; call before the GL context goes
// away (the systems stay, idle).
void ReleasePresentation(Presentation& presentation);

}  // namespace velmora::engine
