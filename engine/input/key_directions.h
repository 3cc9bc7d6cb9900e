#pragma once
// KeyDirections: the direction keys (arrows, WASD) as a stick, raised by the desktop's input
// devices once before each frame and heard by whatever on-screen stick wants it. One per runtime,
// so two runtimes in one process (tests, tools) do not hear each other's keys.

#include <glm/vec2.hpp>

#include "engine/system.h"
#include "platform/event/event.h"

namespace velmora::engine {

class Runtime;

class KeyDirections : public System {
 public:
  /// The keys' direction (x right, y up, length 0..1), raised every frame while a window runs.
  platform::Event<glm::vec2> OnDirection;

  /// The runtime's key directions, added on first use.
  static KeyDirections& Of(Runtime& runtime);
};

}  // namespace velmora::engine
