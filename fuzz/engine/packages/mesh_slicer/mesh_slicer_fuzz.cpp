// Random meshes and planes: the slicer must never crash, and closed input must give hulls that pass
// the whole cut check (strictly watertight, no flat face, vertices on their side, volume kept, faces
// in the plane facing out). The closed meshes are the slicer tests' own (split and welded cubes,
// sphere, torus, L and star prisms, a box with a through-hole) at random resolutions, scales and
// offsets, and primitives snapped to a coarse grid (coplanar faces, collapsed triangles). Most planes
// are planted: through a vertex, along an edge, in a face's plane, through a ring of vertices
// (perpendicular to an axis at a vertex), or a hair's breadth off a vertex. Open inputs are
// triangle soups.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/mesh/mesh.h"
#include "engine/packages/mesh_slicer/mesh_slicer.h"
#include "tests/engine/packages/mesh_slicer/cut_check.h"

using namespace velmora::engine;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  float Unit() { return (Byte() / 255.0f) * 2.0f - 1.0f; }  // -1..1
  glm::vec3 Direction() {
    glm::vec3 d{Unit(), Unit(), Unit()};
    return glm::length(d) > 0.01f ? d : glm::vec3(0.3f, 1.0f, -0.2f);
  }
};

Mesh ClosedMesh(Reader& in) {
  switch (in.Byte() % 7) {
    case 0: return testing::MakeSplitCube(1 + in.Byte() % 4);
    case 1: return testing::MakeWeldedCube();
    case 2: return MakeUvSphere(1.0f, 3 + in.Byte() % 20, 2 + in.Byte() % 12);
    case 3: return MakeTorus(1.0f, 0.4f, 3 + in.Byte() % 24, 3 + in.Byte() % 12);
    case 4: return testing::MakeLPrism();
    case 5: return testing::MakeStarPrism();
    default: return testing::MakeHoledBox();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t kind = in.Byte();
  Mesh mesh;
  switch (kind % 4) {
    case 0:
    case 1: {
      mesh = ClosedMesh(in);
      // Scaled and moved: the tolerance must follow the mesh's size and its distance from the origin.
      const float scales[] = {1.0f, 0.01f, 40.0f, 1.0f};
      const float scale = scales[in.Byte() % 4];
      const glm::vec3 offset = in.Byte() % 2 ? glm::vec3(0.0f) : glm::vec3{in.Unit(), in.Unit(), in.Unit()} * 3.0f;
      for (auto& p : mesh.positions) p = p * scale + offset * scale;
      break;
    }
    case 2: {
      switch (in.Byte() % 4) {
        case 0: mesh = MakeBox({1 + in.Unit(), 1 + in.Unit() * 0.5f, 1.5f}); break;
        case 1: mesh = MakeUvSphere(1.0f, 3 + in.Byte() % 12, 2 + in.Byte() % 8); break;
        case 2: mesh = MakeCylinder(0.5f, 1.0f, 3 + in.Byte() % 16); break;
        default: mesh = MakeTorus(1.0f, 0.4f, 3 + in.Byte() % 12, 3 + in.Byte() % 8); break;
      }
      const float step = 0.05f + (in.Byte() % 8) * 0.1f;
      for (auto& p : mesh.positions) p = glm::round(p / step) * step;
      break;
    }
    default: {
      mesh.submeshes.resize(1 + in.Byte() % 3);
      const int vertices = 3 + in.Byte() % 30;
      for (int i = 0; i < vertices; ++i) mesh.positions.push_back({in.Unit(), in.Unit(), in.Unit()});
      const int triangles = in.Byte() % 40;
      for (int t = 0; t < triangles * 3; ++t) {
        mesh.submeshes[t % mesh.submeshes.size()].push_back(in.Byte() % vertices);
      }
      for (auto& list : mesh.submeshes) list.resize(list.size() / 3 * 3);
      break;
    }
  }
  if (mesh.positions.empty()) return 0;

  SlicePlane plane;
  const glm::vec3& vertex = mesh.positions[in.Byte() % mesh.positions.size()];
  const auto& list = mesh.submeshes[0];
  const size_t triangle = list.empty() ? 0 : (in.Byte() % (list.size() / 3)) * 3;
  switch (in.Byte() % 6) {
    case 0:  // through a vertex
      plane = {vertex, in.Direction()};
      break;
    case 1: {  // along an edge: the normal has no part along it
      if (list.empty()) break;
      const glm::vec3 a = mesh.positions[list[triangle]], b = mesh.positions[list[triangle + 1]];
      const glm::vec3 edge = b - a, d = in.Direction();
      const float along = glm::dot(edge, edge);
      if (!(along > 0.0f)) break;
      plane = {a + edge * (in.Byte() % 3 * 0.5f), d - edge * (glm::dot(d, edge) / along)};
      break;
    }
    case 2: {  // in a face's plane, facing either way
      if (list.empty()) break;
      const glm::vec3 a = mesh.positions[list[triangle]], b = mesh.positions[list[triangle + 1]],
                      c = mesh.positions[list[triangle + 2]];
      plane = {a, glm::cross(b - a, c - a) * (in.Byte() % 2 ? 1.0f : -1.0f)};
      break;
    }
    case 3: {  // through a ring of vertices: perpendicular to an axis
      glm::vec3 axis(0.0f);
      axis[in.Byte() % 3] = in.Byte() % 2 ? 1.0f : -1.0f;
      plane = {vertex, axis};
      break;
    }
    case 4:  // a hair's breadth off a vertex
      plane.normal = in.Direction();
      plane.point = vertex + glm::normalize(plane.normal) * (in.Unit() * 1e-5f);
      break;
    default:
      plane = {glm::vec3{in.Unit(), in.Unit(), in.Unit()}, in.Direction()};
      break;
  }

  MeshSlicer slicer;
  Mesh upper, lower;
  // Snapping to the grid can fold a surface through itself: such input is closed but has no inside,
  // and only closedness can be asked of the hulls (with flat faces where a section runs there and
  // back along a line).
  const bool inputClosed = IsWatertight(mesh);
  const bool inputSolid = inputClosed && kind % 4 < 2;
  if (slicer.Slice(mesh, plane, {}, upper, lower)) {
    if (!upper.IsValid() || !lower.IsValid()) std::abort();
    if (inputClosed && !inputSolid) {
      for (const Mesh* hull : {&upper, &lower}) {
        const std::string fault = testing::CheckClosed(mesh, plane, *hull, true);
        if (!fault.empty()) {
          std::fprintf(stderr, "hull of a grid-snapped mesh: %s\n", fault.c_str());
          std::abort();
        }
      }
    }
    if (inputSolid) {
      const std::string fault = testing::CheckCut(mesh, plane, upper, lower);
      if (!fault.empty()) {
        std::fprintf(stderr, "cut check: %s (input kind %d, %zu vertices, plane (%.9g %.9g %.9g) (%.9g %.9g %.9g))\n",
                     fault.c_str(), kind % 4, mesh.positions.size(), plane.point.x, plane.point.y, plane.point.z,
                     plane.normal.x, plane.normal.y, plane.normal.z);
        std::abort();
      }
    }
  }
  return 0;
}
