#pragma once
// Graphic: a visible user-interface element (an image or a text) on an object with a
// RectTransform under a Canvas. `color` is its content colour (alpha fades it); `tint` is set at
// run time by a button or toggle on the same object to show its state. Graphics with
// `raycastTarget` receive pointer presses and block those behind them.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ui/ui_painter.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  Color tint{1, 1, 1, 1};  // run time only

  // Sets the alpha of `color` (0..1).
  void SetAlpha(float alpha) { color.a = alpha; }
  // color * tint.
  Color DrawColor() const;
  virtual void Paint(UiPainter& painter, const UiRect& rect, float scale) const = 0;

  static void Reflect(platform::TypeBuilder<Graphic>& type);

 protected:
  Graphic() = default;
};

}  // namespace velmora::engine
