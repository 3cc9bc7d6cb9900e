#pragma once
// ScreenElement: a behaviour that paints itself straight onto the screen, in screen pixels, under
// the canvases (the fixed joystick). It is painted while it is enabled on an active object; the UI
// system walks only those, never the scene.

#include <cstddef>
#include <vector>

#include "engine/behaviour.h"
#include "engine/render/enabled_list.h"

namespace velmora::engine {

class UiPainter;

class ScreenElement : public Behaviour {
 public:
  /// Paints the element; called by the UI system each drawn frame, and by Paint in tests.
  virtual void PaintScreen(UiPainter& painter) const = 0;

  /// The elements painted now, in the order they were enabled.
  static const std::vector<ScreenElement*>& Enabled() {
    return EnabledList<ScreenElement>::items();
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EnabledList<ScreenElement>;
  std::size_t enabledSlot_ = EnabledList<ScreenElement>::kNone;
};

}  // namespace velmora::engine
