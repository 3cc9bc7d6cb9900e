#pragma once
// Cutting a mesh object by a world plane into two new piece objects: the object-level side of
// the mesh slicer. Each piece gets a MeshFilter with its hull and a MeshRenderer with the
// source's materials followed by one empty slot for the cut face; it takes the source's world
// rotation and scale (the hulls are in the source's local space) and its world position, and the
// physics layer "Pieces" when the content names one (else the source's).

#include <array>
#include <optional>

#include "engine/math.h"

namespace velmora::engine {
class GameObject;
}

namespace velmora::game {

/// Upper hull (the side the normal points to) first. Empty when `source` has no mesh or the
/// plane misses it; the pieces are roots of the active scene, awake and active.
[[nodiscard]] std::optional<std::array<engine::GameObject*, 2>> CutObject(
    engine::GameObject& source, engine::Vector3 worldPoint, engine::Vector3 worldNormal);

}  // namespace velmora::game
