#pragma once
// Touch input: fingers on the screen and the gestures built from them, as events that any component
// can subscribe to (and must unsubscribe from when destroyed).
//
// The fingers, the queue of injected input, the claim test, the tap memory and the events belong to
// the running runtime: the static `Touch::` names reach the one of Runtime::Current() at each call,
// so a runtime never hears another's fingers. With no runtime running they reach one set kept for
// that time (a unit test without a runtime, a listener that unsubscribes after its runtime is gone).
//
// Devices (mouse, touch screen, the desktop's space bar) and headless bots feed fingers through the
// injection calls; the touch system turns them into events at the start of the next frame, before
// any Start or Update:
//   OnFingerDown  a finger touched the screen
//   OnFingerOld   a finger has stayed down for longer than `tapThreshold` (once per press)
//   OnFingerUp    a finger left the screen
//   OnFingerTap   a finger left the screen within `tapThreshold` and moved less than
//                 `swipeThreshold` pixels: a tap (raised after OnFingerUp)
// A finger's age runs on unscaled real time, so slow motion does not change what a tap is.
//
// Fingers that land on something above gameplay (a button, a switch) are claimed: when the claim
// test answers true for where a finger goes down, that finger raises OnClaimedDown and, when it
// lifts, OnClaimedUp, and nothing else. The four gameplay events and Fingers() never see it, so a
// tap on a switch neither throws the blade nor counts as a tap for a gesture.
// Screen positions are pixels from the top left (engine/screen.h).

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/system.h"
#include "platform/event/event_front.h"

namespace velmora::engine {

class Runtime;

struct Finger {
  int index = 0;                 // the device's identity of this finger
  glm::vec2 screenPosition{0};   // now
  glm::vec2 startScreenPosition{0};  // where it went down
  float age = 0;                 // seconds since it went down
  bool old = false;              // held past the tap threshold
  int tapCount = 0;              // taps in a row by fingers with this index
};

class Touch {
 public:
  static const platform::EventFront<Finger*> OnFingerDown;
  static const platform::EventFront<Finger*> OnFingerUp;
  static const platform::EventFront<Finger*> OnFingerTap;
  static const platform::EventFront<Finger*> OnFingerOld;

  static const platform::EventFront<Finger*> OnClaimedDown;
  static const platform::EventFront<Finger*> OnClaimedUp;

  // Settings of the process (every runtime reads the same ones).
  static float tapThreshold;    // seconds; default 0.2
  static float swipeThreshold;  // pixels; default 50

  // Fingers down now that gameplay owns (claimed ones are left out).
  static const std::vector<Finger>& Fingers();

  // Decides at each finger down whether the finger is claimed (screen pixels). One test per
  // runtime, set by the user interface; an empty function claims nothing.
  static void SetClaimTest(std::function<bool(glm::vec2 screenPosition)> test);

  // Injection (devices, bots, tests). Takes effect in the next frame's touch step.
  static void InjectDown(int index, glm::vec2 screenPosition);
  static void InjectMove(int index, glm::vec2 screenPosition);
  static void InjectUp(int index);
  // Lifts every finger (focus lost, scene reset in tests).
  static void ReleaseAll();
};

// The frame hook that turns the runtime's injected input into finger events. Add it to the runtime
// at start-up (`TouchSystem::Of` adds it if missing); without it injected input waits.
class TouchSystem : public System {
 public:
  /// One injection call as it was made, for a recorder that plays the same calls again later.
  struct Injection {
    enum class Kind { Down, Move, Up } kind;
    int index;
    glm::vec2 screenPosition;  ///< (0, 0) for Up
  };
  /// Heard by every injection call made while this runtime is the current one; empty: none.
  std::function<void(const Injection&)> onInjected;

  static TouchSystem& Of(Runtime& runtime);
  void BeginFrame(Runtime&) override;
};

}  // namespace velmora::engine
