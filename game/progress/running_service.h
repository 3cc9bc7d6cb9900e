#pragma once
// The running Core's service of type T, or null when no Core has been initialised: game objects
// that can live without the framework (test scenes, the content checker) ask this way, so that
// a missing Core is a quiet "use your defaults" instead of an error line.

#include "core/core.h"

namespace velmora::game {

template <class T>
T* RunningService() {
  Core* core = Core::Instance();
  if (!core || !core->IsInitialized()) return nullptr;
  return Core::GetService<T>();
}

}  // namespace velmora::game
