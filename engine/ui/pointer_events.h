#pragma once
// Pointer notifications of the user interface. A component that implements one of these on an
// object with a RectTransform (or on a parent of the graphic that was hit) receives the pointer
// events aimed at it. A press goes to the topmost raycast-target graphic under the finger; a click
// is a press and release over the same handler object.

#include <glm/vec2.hpp>

namespace velmora::engine {

struct PointerEventData {
  glm::vec2 position{0};       // screen pixels now (origin top left)
  glm::vec2 pressPosition{0};  // where the press began
  int pointerId = 0;           // the finger's index
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace velmora::engine
