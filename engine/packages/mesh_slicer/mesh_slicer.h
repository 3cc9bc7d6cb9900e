#pragma once
// Cuts triangle meshes by a plane into two closed halves.
//
// The side the plane's normal points to is the "upper" hull, the other the "lower" hull. Each hull
// keeps the source's sub-meshes (material slots) in order and gets one more sub-mesh, last, for the cut
// face ("cap"). The cap is triangulated for any section: concave outlines, outlines with holes and
// several islands. Closed (watertight) input gives closed output; open input gives hulls whose caps
// cover only the closed parts of the section.
//
// A `MeshSlicer` keeps its working memory between cuts: once it and the output meshes have seen their
// largest cut, further cuts do not allocate. Not thread-safe; use one slicer per thread.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/mesh/mesh.h"

namespace velmora::engine {

// A plane through `point` perpendicular to `normal` (any non-zero length), in the mesh's space.
struct SlicePlane {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Rectangle of texture space that the cap's texture coordinates fill (aspect kept, centred).
struct UvRegion {
  glm::vec2 min{0.0f, 0.0f};
  glm::vec2 max{1.0f, 1.0f};
};

class MeshSlicer {
 public:
  // Cuts `source` by `plane`. Returns true and fills `upper` and `lower` (their previous contents are
  // replaced; `source` must not be one of them) when the plane passes through the mesh with some of it
  // on each side. Returns false and leaves both untouched when the plane misses, touches only a face or
  // a vertex, or the mesh is empty or invalid.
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
  };
  struct Segment {
    glm::vec3 from;
    glm::vec3 to;
    int32_t nextFromSamePoint = -1;
    bool used = false;
  };
  struct RingNode {
    double x = 0, y = 0;
    uint32_t point = 0;  // index into loopPoints_
    int32_t prev = -1, next = -1;
  };

  const EdgeSlot& CutEdge(const Mesh& source, uint32_t a, uint32_t b, Mesh& upper, Mesh& lower);
  uint32_t MapVertex(const Mesh& source, uint32_t index, std::vector<uint32_t>& map, Mesh& out);
  void AddSegment(const glm::vec3& from, const glm::vec3& to);
  int32_t& PointHead(const glm::vec3& p);
  void BuildLoops();
  void TriangulateCaps(const glm::vec3& normal, const UvRegion& capUv, bool normals, bool uvs,
                       Mesh& upper, Mesh& lower);
  void TriangulateRing(int32_t start, int32_t count);
  int32_t BridgeHole(int32_t outerStart, int32_t holeStart);
  void GrowEdgeTable(size_t wanted);
  void GrowPointTable(size_t wanted);

  std::vector<float> distance_;
  std::vector<uint32_t> upperMap_, lowerMap_;
  std::vector<EdgeSlot> edgeTable_;
  std::vector<PointSlot> pointTable_;
  size_t edgeCount_ = 0, pointCount_ = 0;
  uint32_t stamp_ = 0;

  std::vector<Segment> segments_;
  std::vector<glm::vec3> loopPoints_;   // all loops, one after the other
  std::vector<uint32_t> loopStarts_;    // offsets into loopPoints_, plus one past the end
  std::vector<glm::dvec2> flat_;        // loop points in plane coordinates
  std::vector<double> loopArea_;
  std::vector<int32_t> loopParent_;
  std::vector<RingNode> ring_;
  std::vector<uint32_t> capTriangles_;  // indices into loopPoints_, wound for the upper cap
  std::vector<int32_t> order_;
};

}  // namespace velmora::engine
