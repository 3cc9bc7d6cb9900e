#pragma once
// KeyInput: the few keys gameplay listens to directly, as events of the running runtime (each
// runtime has its own handlers, runtime_owned.h). A window host raises them from its keyboard
// (Escape, a phone's back button); tests and bots call Press. Handlers run at once, on the main
// thread, outside the frame's steps.

#include "platform/event/event.h"
#include "platform/event/event_front.h"

namespace velmora::engine {

enum class Key {
  Escape,  ///< the desktop's Escape key and a phone's back button
};

class KeyInput {
 public:
  /// Raised once per press (key repeats are not presses).
  static const platform::EventFront<Key> Pressed;
  static void Press(Key key) { Pressed.Raise(key); }
};

}  // namespace velmora::engine
