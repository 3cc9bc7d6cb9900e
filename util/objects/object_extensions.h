#pragma once
// ObjectExtensions: the object-level shorthand of UtilityExtensions.

#include "util/objects/utility_extensions.h"

namespace velmora {

class ObjectExtensions {
 public:
  /// Sets the active flag of the component's object, as UtilityExtensions::Show(c, active).
  static void SetActive(const engine::Component& c, bool active) {
    UtilityExtensions::Show(c, active);
  }
};

}  // namespace velmora
