#pragma once
// The arena's floor as the gameplay's guards ask about it: whether the scene has one at all (a
// solid collider on the "Floor" layer; test scenes may have none, and then everything counts as
// over it), and whether a point lies over it within a height. The blade, the character and the
// targets use it to come back from where the player could never reach them. Main thread.

#include "engine/math.h"

namespace velmora::game {

/// Whether the active scenes hold a solid collider on the "Floor" layer.
[[nodiscard]] bool SceneHasArenaFloor();

/// Whether the arena's floor lies below `position`, at most `height` metres down (the ray starts
/// half a metre above the point, so a point just under the floor's top still counts).
[[nodiscard]] bool OverArenaFloor(engine::Vector3 position, float height);

}  // namespace velmora::game
