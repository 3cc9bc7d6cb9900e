#pragma once
// Cuts triangle meshes by a plane into two closed halves.
//
// The side the plane's normal points to is the "upper" hull, the other the "lower" hull. Each hull
// keeps the source's sub-meshes (material slots) in order and gets one more sub-mesh, last, for the cut
// face ("cap"). The cap is triangulated for any section: concave outlines, outlines with holes and
// several islands. Closed (watertight) input gives closed output; open input gives hulls whose caps
// cover only the closed parts of the section. Where the plane touches the solid along a reflex edge
// (both faces at that edge on one side), the hull on that side is two parts meeting along the edge,
// which its faces then walk twice each way.
//
// Exactness on the plane. A vertex closer to the plane than kOnPlane times the mesh's size (the
// longest side of its bounding box; never less than a few float steps of its coordinates) counts as
// lying on it: it is shared by both hulls where it stands, edges are never split next to it, and a
// section through it or along an edge between two such vertices follows the mesh's own edges. A face
// with all three corners on the plane belongs to the hull it faces away from (the lower hull when it
// faces along the plane's normal) and no cap is laid over it. Vertices therefore lie on their hull's
// side of the plane or within that distance of it, and the volumes of the hulls add up to the
// source's exactly (no vertex is moved). The cap has no zero-area triangles, also where section
// points are collinear; only a vertex a little beyond the tolerance (where the section turns within
// about that distance) can still leave a sliver.
//
// A `MeshSlicer` keeps its working memory between cuts: once it and the output meshes have seen their
// largest cut, further cuts do not allocate. Not thread-safe; use one slicer per thread.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/mesh/mesh.h"
#include "engine/packages/mesh_slicer/cap_triangulator.h"

namespace velmora::engine {

// A plane through `point` perpendicular to `normal` (any non-zero length), in the mesh's space.
struct SlicePlane {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Rectangle of texture space for the cap's texture coordinates. The cap is mapped with one scale for
// both axes, so that it is undistorted in uv units (a square on the cut is a square in the texture),
// as large as fits in the rectangle and centred in it: it spans the rectangle along one axis and is
// centred along the other.
struct UvRegion {
  glm::vec2 min{0.0f, 0.0f};
  glm::vec2 max{1.0f, 1.0f};
};

class MeshSlicer {
 public:
  // Distance to the plane, relative to the mesh's size, within which a vertex counts as on the plane.
  static constexpr double kOnPlane = 1e-5;

  // Cuts `source` by `plane`. Returns true and fills `upper` and `lower` (their previous contents are
  // replaced; `source` must not be one of them) when the plane passes through the mesh with some of it
  // on each side. Returns false and leaves both untouched when the plane misses, touches only a face or
  // a vertex, or the mesh is empty or invalid. Also refuses (returns false, both emptied) a cut where
  // the surface folds onto itself along the plane -- two sheets of it meeting there, as when a mesh
  // is snapped to a coarse grid -- since no closed hulls can be made of it; and likewise a cut whose
  // cap would keep a triangle flat at the mesh's scale or turned round by its points' rounding.
  [[nodiscard]] bool Slice(const Mesh& source, const SlicePlane& plane, const UvRegion& capUv,
                           Mesh& upper, Mesh& lower);

 private:
  struct EdgeSlot {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint32_t upperVertex = 0;
    uint32_t lowerVertex = 0;
    glm::vec3 position{0.0f};
  };
  struct PointSlot {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t stamp = 0;
    int32_t firstSegment = -1;
    int32_t firstEdge = -1;  // into planeEdges_
    uint32_t edgeMask = 0;   // which kinds of edges are listed there (see NoteEdge)
  };
  // An edge of a hull triangle between a point on the plane and one off it, listed at the former.
  struct PlaneEdge {
    uint32_t off;  // the source vertex off the plane
    int32_t next;
    uint32_t kind;  // hull (0 upper, 1 lower) times two, plus one for an edge leaving the plane
  };
  struct Segment {
    glm::vec3 from;
    glm::vec3 to;
    int32_t nextFromSamePoint = -1;
    bool used = false;
  };
  const EdgeSlot& CutEdge(const Mesh& source, uint32_t a, uint32_t b, Mesh& upper, Mesh& lower);
  uint32_t MapVertex(const Mesh& source, uint32_t index, std::vector<uint32_t>& map, Mesh& out);
  void AddSegment(const glm::vec3& from, const glm::vec3& to, int32_t fromSlot, int32_t toSlot);
  void ReservePoints(size_t more);
  int32_t PointSlotOf(const glm::vec3& p);
  int32_t& PointHead(const glm::vec3& p);
  void NoteEdge(int32_t at, uint32_t off, uint8_t hull, bool outgoing);
  glm::dvec2 Flat(const glm::vec3& p) const;
  void BuildLoops();
  void TriangulateCaps(const glm::vec3& normal, const UvRegion& capUv, bool normals, bool uvs,
                       Mesh& upper, Mesh& lower);
  bool CapIsSound(const Mesh& upper, double flat) const;
  void GrowEdgeTable(size_t wanted);
  void GrowPointTable(size_t wanted);

  std::vector<double> distance_;
  std::vector<int8_t> side_;  // +1 above the plane, -1 below, 0 on it
  std::vector<uint32_t> upperMap_, lowerMap_;
  std::vector<EdgeSlot> edgeTable_;
  std::vector<PointSlot> pointTable_;
  size_t edgeCount_ = 0, pointCount_ = 0;
  uint32_t stamp_ = 0;

  // Plane coordinates for the cut in progress: flat = (dot(p - origin, v), dot(p - origin, u)).
  glm::dvec3 planeU_{0.0}, planeV_{0.0}, planeOrigin_{0.0};
  double collinear_ = 0.0, minHeight_ = 0.0;

  std::vector<Segment> segments_;
  std::vector<int32_t> candidates_;
  std::vector<glm::vec3> loopPoints_;  // all loops, one after the other
  std::vector<uint32_t> loopStarts_;   // offsets into loopPoints_, plus one past the end
  std::vector<glm::dvec2> flat_;       // loop points in plane coordinates
  std::vector<PlaneEdge> planeEdges_;
  bool folded_ = false;
  const glm::vec3* sourcePositions_ = nullptr;  // some edge off the plane walked twice (see NoteEdge)
  CapTriangulator triangulator_;
  std::vector<uint32_t> capTriangles_;  // indices into loopPoints_ (then centroids), upper winding
  std::vector<CapTriangulator::Centroid> centroids_;
};

}  // namespace velmora::engine
