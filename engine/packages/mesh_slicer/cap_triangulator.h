#pragma once
// Triangulates a plane region bounded by closed loops: the cut face of a mesh cut.
//
// The region lies to the left of every loop edge (outlines counter-clockwise, holes clockwise; when the
// loops as a whole wind clockwise the region is taken to lie on their right instead). Any number of
// outlines, holes inside them and islands inside holes may be given at once; nesting need not be said.
//
// How it works: a sweep from top to bottom splits the region into y-monotone pieces (O(n log n) for
// the sort; the edges crossing the sweep line sit in a sorted array searched by bisection), and each
// piece is triangulated in linear time. Loop points lying on the straight line between their
// neighbours (within `collinearTolerance`) are left out of the sweep and put back afterwards by
// fanning the triangle that holds their edge, so that runs of such points never give zero-area
// triangles; and no triangle thinner than `flatTolerance` is made where a thicker one can be had. Every loop edge ends up in exactly one triangle, walked in the loop's direction, and
// every other triangle edge is shared by two triangles in opposite directions: whatever the geometry,
// the triangles close the loops exactly. Where loops touch (two loop points at the same place), a
// triangle may have two corners there: it has no area, and callers drop it.
//
// Keeps its working memory between calls: once it has seen its largest input it does not allocate.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace velmora::engine {

class CapTriangulator {
 public:
  // An extra point that some triangles use: the centroid of three input points (only where a
  // triangle has put-back points on more than one side).
  struct Centroid {
    uint32_t a, b, c;
  };

  // `loopStarts` holds the offset of each loop's first point in `points`, then one past the last
  // point. Appends the triangles, three indices each, counter-clockwise (for clockwise input, in the
  // loops' own sense): an index below points.size() names an input point, index points.size() + k
  // names centroids[k]. `centroids` is cleared first.
  void Triangulate(std::span<const glm::dvec2> points, std::span<const uint32_t> loopStarts,
                   double collinearTolerance, double flatTolerance, std::vector<uint32_t>& triangles,
                   std::vector<Centroid>& centroids);
  // Whether the last input's loops wound clockwise as a whole (its triangles then run clockwise).
  bool LoopsClockwise() const { return mirror_ < 0.0; }

 private:
  struct Node {
    double x = 0, y = 0;
    uint32_t point = 0;
    int32_t orig = 0;  // the node this one was copied from by a diagonal (itself for loop nodes)
    int32_t prev = -1, next = -1;
  };

  bool Above(int32_t a, int32_t b) const;
  bool RightOf(int32_t edge, int32_t node) const;
  int32_t EdgeLeftOf(int32_t node) const;
  void InsertEdge(int32_t edge, int32_t node);
  void RemoveEdge(int32_t edge, int32_t node);
  int32_t Connect(int32_t a, int32_t b);
  void Sweep();
  void TriangulateMonotone();
  void Emit(int32_t a, int32_t b, int32_t c);
  glm::dvec2 At(uint32_t index) const;
  void FlipThinTriangles(size_t first);

  std::span<const glm::dvec2> points_;
  std::vector<uint32_t>* triangles_ = nullptr;
  std::vector<Centroid>* centroids_ = nullptr;
  int32_t loopNodes_ = 0;
  double mirror_ = 1.0;
  double tolerance_ = 0.0;
  double collinear_ = 0.0;  // triangles thinner than this are flipped away where they can be

  std::vector<Node> nodes_;
  std::vector<int32_t> origNext_;
  std::vector<uint32_t> runBegin_, runEnd_;  // per loop node: left-out points on its outgoing edge
  std::vector<uint32_t> run_;
  std::vector<uint8_t> kind_, pinned_;
  std::vector<int32_t> order_, pointNode_;
  std::vector<int32_t> status_;  // edges crossing the sweep line, left to right
  std::vector<int32_t> helper_;
  std::vector<uint8_t> inStatus_;
  std::vector<uint8_t> visited_;
  std::vector<int32_t> ring_, ringPos_, left_, right_, sorted_, stack_;
  std::vector<uint8_t> side_;
  std::vector<uint32_t> fan_;
  std::vector<int32_t> pending_, twin_;
  std::vector<std::pair<uint64_t, int32_t>> halfEdges_;
  std::vector<uint8_t> nearCorner_;
  std::vector<int32_t> near_;    // triangles near the flat ones
  std::vector<uint8_t> region_;  // triangles the flips start from or have changed
};

}  // namespace velmora::engine
