/*
 * Provides the single process-wide event object that Press raises.
 */
#include "engine/key_input.h"

namespace velmora::engine {

platform::Event<Key> KeyInput::Pressed;

}  // namespace velmora::engine
