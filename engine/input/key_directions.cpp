/*
 * Looks up a runtime's KeyDirections, adding it on the first request so later callers share it.
 */
#include "engine/input/key_directions.h"

#include "engine/runtime.h"

namespace velmora::engine {

KeyDirections& KeyDirections::Of(Runtime& runtime) {
  if (KeyDirections* k = runtime.GetSystem<KeyDirections>()) return *k;
  return runtime.AddSystem<KeyDirections>();
}

}  // namespace velmora::engine
