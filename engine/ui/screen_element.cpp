/*
 * Joins the shared enabled list on enable and leaves it on disable, through enabledSlot_.
 */
#include "engine/ui/screen_element.h"

namespace velmora::engine {

void ScreenElement::OnEnable() {
  EnabledList<ScreenElement>::Add(this, enabledSlot_);
}

void ScreenElement::OnDisable() {
  EnabledList<ScreenElement>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
