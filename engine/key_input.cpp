#include "engine/key_input.h"

#include "engine/runtime_owned.h"
#include "engine/system.h"

namespace velmora::engine {
namespace {

// The key events of one runtime.
struct KeyEvents : System {
  platform::Event<Key> pressed;
};

}  // namespace

const platform::EventFront<Key> KeyInput::Pressed{
    []() -> auto& { return RuntimeOwned<KeyEvents>().pressed; }};

}  // namespace velmora::engine
