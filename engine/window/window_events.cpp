/*
 * Sorts SDL events into host flags, runtime callbacks, UI shortcuts and device input. Window
 * events set flags or notify the runtime and go no further. Keys pass through a fixed order: the
 * console and overlay shortcuts, the UI, Escape or Back, then the devices, and the first taker
 * ends the handling.
 */
#include "engine/window/window_events.h"

#include <SDL.h>

#include "engine/input/input_devices.h"
#include "engine/key_input.h"
#include "engine/runtime.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine {

void WindowEvents::Handle(const SDL_Event& event, Runtime& runtime, InputDevices& devices,
                          UiSystem* ui) {
  switch (event.type) {
    case SDL_QUIT:
      closing = true;
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          runtime.SendFocus(true);
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Devices are released before the focus callback, so game code reacting to the loss runs
          // after held input was let go.
          devices.ReleaseAll();
          runtime.SendFocus(false);
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimized) runtime.SendPause(true);
          minimized = true;
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          // SHOWN and MAXIMIZED can also arrive for a window that was never minimised; the flag
          // keeps those from sending an unmatched resume.
          if (minimized) runtime.SendPause(false);
          minimized = false;
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          resized = true;
          return;
        case SDL_WINDOWEVENT_CLOSE:
          closing = true;
          return;
        default:
          return;
      }
    case SDL_KEYDOWN:
      if (event.key.keysym.scancode == SDL_SCANCODE_F1 ||
          event.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
        // Repeats from a held key are swallowed here without toggling, so holding F1 does not
        // flicker the console or reach the devices.
        if (!event.key.repeat && ui) ui->console().Toggle();
        return;
      }
      if (event.key.keysym.scancode == SDL_SCANCODE_F2) {
        if (!event.key.repeat && ui && ui->overlay()) ui->overlay()->SetOpen(!ui->overlay()->open());
        return;
      }
      // Asked before the Escape test, so a key the UI uses does not also become the game's Escape
      // press.
      if (ui && ui->ProcessEvent(event)) return;  // typing into the inspector
      if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        if (!event.key.repeat) KeyInput::Press(Key::Escape);
        return;
      }
      devices.HandleEvent(event);
      return;
    default:
      // Key releases take this path too, along with pointer and touch events; without a UI they go
      // straight to the devices.
      if (!ui || !ui->ProcessEvent(event)) devices.HandleEvent(event);
      return;
  }
}

}  // namespace velmora::engine
