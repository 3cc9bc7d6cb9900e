#pragma once
// WindowEvents: what the window host does with each SDL event, apart from the window itself, so
// that the routing can be checked without a display:
//  - quit or window close: `closing`;
//  - focus gained / lost: the application focus callbacks (fingers and keys released on loss);
//  - minimised: the pause callback (true) once, and `minimized` (no frames run); restored, shown
//    or maximised after that: the pause callback (false);
//  - size changed: `resized` (the host then follows the drawable size);
//  - F1 or backquote: the debug console; F2: the UI system's overlay (the inspector) when one is
//    attached; other input: the console and the overlay first, then the devices.

union SDL_Event;

namespace velmora::engine {

class InputDevices;
class Runtime;
class UiSystem;

struct WindowEvents {
  bool minimized = false;
  bool closing = false;
  bool resized = false;

  void Handle(const SDL_Event& event, Runtime& runtime, InputDevices& devices, UiSystem* ui);
};

}  // namespace velmora::engine
