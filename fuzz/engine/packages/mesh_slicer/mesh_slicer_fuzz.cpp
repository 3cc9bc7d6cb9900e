// Random meshes and planes: the slicer must never crash, and closed input must give closed hulls.
// Closed inputs are primitives whose positions are snapped to a coarse grid (a function of the
// position, so shared corners stay shared): that yields coplanar faces, collapsed triangles and
// planes through vertices and edges. Open inputs are triangle soups.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <glm/common.hpp>

#include "engine/mesh/mesh.h"
#include "engine/packages/mesh_slicer/mesh_slicer.h"

using namespace velmora::engine;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  float Unit() { return (Byte() / 255.0f) * 2.0f - 1.0f; }  // -1..1
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t kind = in.Byte();
  Mesh mesh;
  bool closed = true;
  switch (kind % 5) {
    case 0: mesh = MakeBox({1 + in.Unit(), 1 + in.Unit() * 0.5f, 1.5f}); break;
    case 1: mesh = MakeUvSphere(1.0f, 3 + in.Byte() % 12, 2 + in.Byte() % 8); break;
    case 2: mesh = MakeCylinder(0.5f, 1.0f, 3 + in.Byte() % 16); break;
    case 3: mesh = MakeTorus(1.0f, 0.4f, 3 + in.Byte() % 12, 3 + in.Byte() % 8); break;
    default: {
      closed = false;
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
  if (closed) {
    const float step = 0.05f + (in.Byte() % 8) * 0.1f;
    for (auto& p : mesh.positions) p = glm::round(p / step) * step;
  }
  SlicePlane plane;
  const uint8_t how = in.Byte();
  if (how % 3 == 0 && !mesh.positions.empty()) {
    plane.point = mesh.positions[in.Byte() % mesh.positions.size()];  // through a vertex
  } else {
    plane.point = {in.Unit(), in.Unit(), in.Unit()};
  }
  plane.normal = how % 4 == 1 ? glm::vec3(0, 1, 0) : glm::vec3(in.Unit(), in.Unit(), in.Unit());

  MeshSlicer slicer;
  Mesh upper, lower;
  const bool inputClosed = closed && IsWatertight(mesh);
  if (slicer.Slice(mesh, plane, {}, upper, lower)) {
    if (!upper.IsValid() || !lower.IsValid()) std::abort();
    if (inputClosed && (!IsWatertight(upper) || !IsWatertight(lower))) std::abort();
  }
  return 0;
}
