#pragma once
// Cutting a mesh object by a world plane into two new piece objects: the object-level side of
// the mesh slicer. Each piece is a root that takes the source's world pose and scale (the hulls
// are in the source's local space) and the physics layer "Pieces" when the content names one
// (else the source's); its look is a child named kPieceModel with a MeshFilter holding the hull
// and a MeshRenderer with the source's materials followed by one empty slot for the cut face.
// The look sits on a child so that effects that deform it (squash and stretch) leave the piece's
// collider alone. A piece can be cut again: the mesh of an object is its own MeshFilter's, else
// that of its kPieceModel child.

#include <array>
#include <optional>

#include "engine/math.h"

namespace velmora::engine {
class GameObject;
class MeshFilter;
}  // namespace velmora::engine

namespace velmora::game {

inline constexpr const char* kPieceModel = "Piece Model";

/// The mesh filter that holds `object`'s mesh for cutting (see above), or null.
engine::MeshFilter* CuttableMeshOf(const engine::GameObject& object);

/// Upper hull (the side the normal points to) first. Empty when `source` has no mesh or the
/// plane misses it; the pieces are roots of the active scene, awake and active.
[[nodiscard]] std::optional<std::array<engine::GameObject*, 2>> CutObject(
    engine::GameObject& source, engine::Vector3 worldPoint, engine::Vector3 worldNormal);

}  // namespace velmora::game
