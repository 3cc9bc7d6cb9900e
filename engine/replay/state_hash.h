#pragma once
// The hash of a runtime's state as a replay compares it: every live object of the loaded scenes
// in their order (name, active flag, local position, rotation and scale), the enabled flag of
// each behaviour on it, and each rigid body's velocity and angular velocity. Float bits are
// hashed as they are: a replay that matches matches exactly.

#include <cstdint>

namespace velmora::engine {

class Runtime;

/// Cost: one pass over the objects and their components.
std::uint64_t HashState(const Runtime& runtime);

}  // namespace velmora::engine
