#pragma once

#include <cstdint>

namespace velmora {

// Which calls an analytics platform receives: custom events and user properties go to Standard
// platforms, special events to Special ones; tracking state and purchases go to both.
enum class PlatformType : int32_t {
  Standard = 0,
  Special = 1,
};

}  // namespace velmora
