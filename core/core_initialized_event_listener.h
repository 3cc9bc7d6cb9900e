#pragma once

#include "engine/scriptable_object.h"

namespace velmora {

class Core;

/// A configuration asset listed in the Core's `onInitialize`: called with the Core once its
/// services are initialised, in list order, while the Core still reads Initializing. An error
/// escaping it ends the Core's initialisation.
class CoreInitializedEventListener : public engine::ScriptableObject {
 public:
  virtual void OnInitialize(Core& core) = 0;
};

}  // namespace velmora
