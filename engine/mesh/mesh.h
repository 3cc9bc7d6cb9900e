#pragma once
// Triangle meshes: the geometry that renderers draw, colliders are built from and the slicer cuts.
//
// A mesh holds per-vertex attributes in parallel arrays and one triangle index list per material slot
// ("sub-mesh"). Positions are in the mesh's local space, metres; normals are unit length; winding is
// clockwise seen from outside in the engine's left-handed frame (x right, y up, z forward), which is
// counter-clockwise in a right-handed frame: the renderer flips handedness when it converts to OpenGL.
// Cheap to move; copying copies all arrays.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace velmora::engine {

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
};

// A process-unique identity for a mesh's contents, so GPU caches can tell meshes apart even when one
// is freed and another takes its address. Copies get a new identity; `Mesh::MarkChanged` renews it.
class MeshId {
 public:
  MeshId() : value_(Next()) {}
  MeshId(const MeshId&) : value_(Next()) {}
  MeshId& operator=(const MeshId&) {
    value_ = Next();
    return *this;
  }
  MeshId(MeshId&&) noexcept = default;
  MeshId& operator=(MeshId&&) noexcept = default;
  uint64_t value() const { return value_; }
  void Renew() { value_ = Next(); }

 private:
  static uint64_t Next();
  uint64_t value_;
};

class Mesh {
 public:
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // empty, or one per position
  std::vector<glm::vec2> uvs;      // empty, or one per position
  // One triangle list per material slot; each holds 3 indices into the vertex arrays per triangle.
  std::vector<std::vector<uint32_t>> submeshes;

  MeshId id;

  // Call after editing the arrays of a mesh that may already have been drawn.
  void MarkChanged() { id.Renew(); }

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const;
  bool HasNormals() const { return normals.size() == positions.size() && !positions.empty(); }
  bool HasUvs() const { return uvs.size() == positions.size() && !positions.empty(); }

  // Empties every array but keeps their capacity (and the number of sub-mesh lists), so a mesh that
  // is filled again and again stops allocating once it has seen its largest size.
  void Clear();

  // Axis-aligned box around all positions; a zero box at the origin for an empty mesh.
  Bounds ComputeBounds() const;

  // Recomputes smooth normals from the triangles (area-weighted), one per vertex.
  void RecalculateNormals();

  // Checks the structure: attribute arrays match, every index is in range. Returns false on the first
  // fault found.
  bool IsValid() const;
};

// Signed volume enclosed by a closed mesh, cubic metres: positive for outward-facing windings as
// documented above. Meaningless for open meshes.
double SignedVolume(const Mesh& mesh);

// True when the surface is closed, consistently wound and free of degenerate faces: every directed
// edge (by vertex position, not index) occurs exactly once and its reverse exactly once, and no
// triangle has two corners at one position or an area that vanishes at the mesh's scale (its smallest
// height is at most kDegenerateHeight times the longest side of the mesh's bounding box). An empty
// mesh counts as watertight.
bool IsWatertight(const Mesh& mesh);
inline constexpr double kDegenerateHeight = 1e-8;

// The smallest of a triangle's three heights, metres (0 for coincident corners).
double SmallestHeight(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

// Primitive builders, with per-face normals, uv in 0..1 per face and one sub-mesh.
Mesh MakeBox(glm::vec3 size);
Mesh MakeCylinder(float radius, float height, int segments);
Mesh MakeUvSphere(float radius, int segments, int rings);
// A ring (torus) lying in the xz plane around the y axis: concave, and a cut through its middle gives
// two islands; a cut along its plane gives a section with a hole.
Mesh MakeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments);

}  // namespace velmora::engine
