#pragma once
// Test meshes for the slicer and an independent check of a cut, shared by the tests and the fuzz
// target. The meshes are built here by hand (not from the engine's primitives) so that they carry
// what the cut must get right: split faces, welded corners, faces in common planes, concave notches
// and a through-hole.

#include <string>

#include "engine/mesh/mesh.h"
#include "engine/packages/mesh_slicer/mesh_slicer.h"

namespace velmora::engine::testing {

// A 1 x 1 x 1 cube centred on the origin, each face split into divisions x divisions quads with
// their own vertices; the top and bottom faces are in a second material slot.
Mesh MakeSplitCube(int divisions);
// A 1 x 1 x 1 cube of 8 shared corners and 12 triangles, no uvs.
Mesh MakeWeldedCube();
// Prisms along z (depth 1, centred on z = 0) with per-face vertices:
// an L of outline (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), whose notch face lies in y = 1 facing up;
Mesh MakeLPrism();
// a five-pointed star of outer radius 1 and inner radius 0.4 around the z axis;
Mesh MakeStarPrism();
// a 2 x 2 square with a 0.8 x 0.8 square hole through it (walls at x, y = +-0.4).
Mesh MakeHoledBox();

// Checks one cut: both hulls closed in the strict sense of IsWatertight, every vertex on its side
// of the plane (within the slicer's tolerance), the volumes adding up to the source's, one material
// slot more than the source, and every face lying in the plane facing away from its hull (no
// membrane, no doubled or inverted cap). Returns an empty string, or the first fault found.
std::string CheckCut(const Mesh& source, const SlicePlane& plane, const Mesh& upper, const Mesh& lower);

// The closedness part of CheckCut alone, for a hull of a cut of `source`. For input that is closed but
// folds through itself (which has no inside to check the rest against, and whose sections can run
// there and back along a line) `flatAllowed` lets flat faces pass.
std::string CheckClosed(const Mesh& source, const SlicePlane& plane, const Mesh& hull, bool flatAllowed = false);

// Area of the faces lying in the plane, each counted positive (square metres).
double AreaInPlane(const Mesh& hull, const SlicePlane& plane);

}  // namespace velmora::engine::testing
