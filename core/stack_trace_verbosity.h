#pragma once

#include <cstdint>

namespace velmora {

/// The stack-trace mode the platform log attaches to lines of each severity: 0 none, 1 script
/// frames only, 2 full. Edited configuration of the Core; a new record has every mode at 1.
struct StackTraceVerbosity {
  int32_t log = 1;
  int32_t warning = 1;
  int32_t error = 1;
  int32_t assert = 1;
  int32_t exception = 1;

  friend bool operator==(const StackTraceVerbosity&, const StackTraceVerbosity&) = default;
};

}  // namespace velmora
