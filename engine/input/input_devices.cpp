/*
 * Translates SDL mouse, touch and keyboard events into injected touches and a direction.
 * HandleEvent injects touches at once, while the arrow and WASD keys only set flags that Apply
 * later combines and raises on the current runtime. The mouse and space flags pair each press with
 * one release. ReleaseAll clears them along with the touches, so a release event that arrives
 * after focus was lost injects nothing.
 */
#include "engine/input/input_devices.h"

#include <cmath>

#include <SDL.h>
#include <glm/geometric.hpp>

#include "engine/input/key_directions.h"
#include "engine/packages/touch/touch.h"
#include "engine/runtime.h"
#include "engine/screen.h"

namespace velmora::engine {
namespace {

// SDL's touch finger ids are 64-bit; the touch layer's indices are small ints.
int TouchIndex(SDL_FingerID id) {
  // The unsigned cast keeps the remainder from going negative. Id 1234 gives 10 + 234 = 244;
  // results run from 10 to 1009, clear of the mouse and space indices.
  return InputDevices::kTouchFingerBase +
         static_cast<int>(static_cast<unsigned long long>(id) % 1000);
}

}  // namespace

void InputDevices::SetWindowSize(int width, int height) {
  windowWidth_ = width;
  windowHeight_ = height;
}

glm::vec2 InputDevices::ToPixels(float x, float y) const {
  // An unset size also has to stop here because it is the divisor below. With a window 800 wide
  // and a Screen 1600 wide, x = 100 becomes 200.
  if (windowWidth_ <= 0 || windowHeight_ <= 0) return {x, y};
  return {x * Screen::width() / windowWidth_, y * Screen::height() / windowHeight_};
}

bool InputDevices::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return false;
      mouseDown_ = true;
      Touch::InjectDown(kMouseFinger, ToPixels(static_cast<float>(event.button.x),
                                               static_cast<float>(event.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      // Motion counts only while the button is held, as a hovering pointer has no finger to move.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      Touch::InjectMove(kMouseFinger, ToPixels(static_cast<float>(event.motion.x),
                                               static_cast<float>(event.motion.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
          !mouseDown_)
        return false;
      mouseDown_ = false;
      // Moves the finger to the release point first, since InjectUp carries no position.
      Touch::InjectMove(kMouseFinger, ToPixels(static_cast<float>(event.button.x),
                                               static_cast<float>(event.button.y)));
      Touch::InjectUp(kMouseFinger);
      return true;
    case SDL_FINGERDOWN:
      // SDL reports finger positions as fractions of the window, so they are multiplied by the
      // Screen size and skip ToPixels.
      Touch::InjectDown(TouchIndex(event.tfinger.fingerId),
                        {event.tfinger.x * Screen::width(), event.tfinger.y * Screen::height()});
      return true;
    case SDL_FINGERMOTION:
      Touch::InjectMove(TouchIndex(event.tfinger.fingerId),
                        {event.tfinger.x * Screen::width(), event.tfinger.y * Screen::height()});
      return true;
    case SDL_FINGERUP:
      Touch::InjectMove(TouchIndex(event.tfinger.fingerId),
                        {event.tfinger.x * Screen::width(), event.tfinger.y * Screen::height()});
      Touch::InjectUp(TouchIndex(event.tfinger.fingerId));
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_A:
          left_ = down;
          return true;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_D:
          right_ = down;
          return true;
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
          up_ = down;
          return true;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S:
          down_ = down;
          return true;
        case SDL_SCANCODE_SPACE:
          // Key repeats are consumed without effect; the finger is already down.
          if (event.key.repeat) return true;
          if (down && !space_) {
            Touch::InjectDown(kSpaceFinger, {spaceFingerPosition.x * Screen::width(),
                                             spaceFingerPosition.y * Screen::height()});
          } else if (!down && space_) {
            Touch::InjectUp(kSpaceFinger);
          }
          space_ = down;
          return true;
        default:
          return false;
      }
    }
    case SDL_WINDOWEVENT:
      // The event is acted on but still reported as unused, since it is not input.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
      return false;
    default:
      return false;
  }
}

glm::vec2 InputDevices::KeyDirection() const {
  // Each axis is the difference of two flags, so opposite keys give 0. Right and up give (1, 1),
  // length about 1.41, which is scaled to about (0.71, 0.71). With no key held the length is 0 and
  // the division is skipped.
  glm::vec2 d{(right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f),
              (up_ ? 1.0f : 0.0f) - (down_ ? 1.0f : 0.0f)};
  const float length = glm::length(d);
  return length > 1.0f ? d / length : d;
}

void InputDevices::Apply() const {
  Runtime* runtime = Runtime::Current();
  // Without a current runtime there is nobody to raise the direction to; the flags stay set for a
  // later call.
  if (!runtime) return;
  KeyDirections::Of(*runtime).OnDirection(KeyDirection());
}

void InputDevices::ReleaseAll() {
  left_ = right_ = up_ = down_ = false;
  space_ = false;
  mouseDown_ = false;
  Touch::ReleaseAll();
}

}  // namespace velmora::engine
