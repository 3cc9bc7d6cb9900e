#include "engine/packages/mesh_slicer/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include <glm/geometric.hpp>

namespace velmora::engine {
namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

uint32_t Bits(float f) {
  f += 0.0f;  // -0.0 and +0.0 are the same point
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool SamePoint(const glm::vec3& a, const glm::vec3& b) {
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

bool LexLess(const glm::vec3& a, const glm::vec3& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

void PushVertex(const Mesh& source, uint32_t index, Mesh& out) {
  out.positions.push_back(source.positions[index]);
  if (source.HasNormals()) out.normals.push_back(source.normals[index]);
  if (source.HasUvs()) out.uvs.push_back(source.uvs[index]);
}

// Adds a triangle unless two of its corners coincide: such a sliver adds two opposite edges and no
// surface, so leaving it out keeps the hull closed.
bool EmitTriangle(Mesh& out, size_t submesh, uint32_t a, uint32_t b, uint32_t c) {
  const auto& p = out.positions;
  if (SamePoint(p[a], p[b]) || SamePoint(p[b], p[c]) || SamePoint(p[a], p[c])) return false;
  auto& list = out.submeshes[submesh];
  list.push_back(a);
  list.push_back(b);
  list.push_back(c);
  return true;
}

}  // namespace

void MeshSlicer::GrowEdgeTable(size_t wanted) {
  if (edgeTable_.size() >= wanted) return;
  size_t size = std::max<size_t>(64, edgeTable_.size());
  while (size < wanted) size *= 2;
  std::vector<EdgeSlot> old;
  old.swap(edgeTable_);
  edgeTable_.assign(size, EdgeSlot{});
  for (const EdgeSlot& slot : old) {
    if (slot.stamp != stamp_) continue;
    size_t mask = size - 1;
    size_t i = Mix(slot.key) & mask;
    while (edgeTable_[i].stamp == stamp_) i = (i + 1) & mask;
    edgeTable_[i] = slot;
  }
}

void MeshSlicer::GrowPointTable(size_t wanted) {
  if (pointTable_.size() >= wanted) return;
  size_t size = std::max<size_t>(64, pointTable_.size());
  while (size < wanted) size *= 2;
  std::vector<PointSlot> old;
  old.swap(pointTable_);
  pointTable_.assign(size, PointSlot{});
  for (const PointSlot& slot : old) {
    if (slot.stamp != stamp_) continue;
    size_t mask = size - 1;
    size_t i = Mix((uint64_t{slot.x} << 32) ^ (uint64_t{slot.y} << 16) ^ slot.z) & mask;
    while (pointTable_[i].stamp == stamp_) i = (i + 1) & mask;
    pointTable_[i] = slot;
  }
}

uint32_t MeshSlicer::MapVertex(const Mesh& source, uint32_t index, std::vector<uint32_t>& map,
                               Mesh& out) {
  if (map[index] == kNone) {
    map[index] = static_cast<uint32_t>(out.positions.size());
    PushVertex(source, index, out);
  }
  return map[index];
}

const MeshSlicer::EdgeSlot& MeshSlicer::CutEdge(const Mesh& source, uint32_t a, uint32_t b,
                                                Mesh& upper, Mesh& lower) {
  if ((edgeCount_ + 1) * 2 > edgeTable_.size()) GrowEdgeTable((edgeCount_ + 1) * 2);
  const uint64_t key = (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
  const size_t mask = edgeTable_.size() - 1;
  size_t i = Mix(key) & mask;
  while (edgeTable_[i].stamp == stamp_) {
    if (edgeTable_[i].key == key) return edgeTable_[i];
    i = (i + 1) & mask;
  }
  // The crossing point is computed from the two end positions in a fixed order, so every triangle
  // that shares this edge -- also through other vertex indices at the same positions -- gets the very
  // same point, bit for bit. That is what keeps the hulls and their caps closed.
  uint32_t first = a, second = b;
  if (LexLess(source.positions[second], source.positions[first])) std::swap(first, second);
  const double d0 = distance_[first], d1 = distance_[second];
  const double t = std::clamp(d0 / (d0 - d1), 0.0, 1.0);
  const glm::dvec3 p0 = source.positions[first], p1 = source.positions[second];
  const glm::vec3 position = glm::vec3(p0 + (p1 - p0) * t);
  const float tf = static_cast<float>(t);

  EdgeSlot& slot = edgeTable_[i];
  slot.key = key;
  slot.stamp = stamp_;
  slot.position = position;
  slot.upperVertex = static_cast<uint32_t>(upper.positions.size());
  slot.lowerVertex = static_cast<uint32_t>(lower.positions.size());
  ++edgeCount_;
  for (Mesh* out : {&upper, &lower}) {
    out->positions.push_back(position);
    if (source.HasNormals()) {
      glm::vec3 n = source.normals[first] * (1.0f - tf) + source.normals[second] * tf;
      float len = glm::length(n);
      out->normals.push_back(len > 0.0f ? n / len : source.normals[first]);
    }
    if (source.HasUvs()) out->uvs.push_back(source.uvs[first] * (1.0f - tf) + source.uvs[second] * tf);
  }
  return slot;
}

void MeshSlicer::ReservePoints(size_t more) {
  if ((pointCount_ + more) * 2 > pointTable_.size()) GrowPointTable((pointCount_ + more) * 2);
}

// The slot of a point on the plane, added if new; room for it must have been reserved, so that
// slots found just before stay where they are.
int32_t MeshSlicer::PointSlotOf(const glm::vec3& p) {
  const uint32_t x = Bits(p.x), y = Bits(p.y), z = Bits(p.z);
  const size_t mask = pointTable_.size() - 1;
  size_t i = Mix((uint64_t{x} << 32) ^ (uint64_t{y} << 16) ^ z) & mask;
  while (pointTable_[i].stamp == stamp_) {
    const PointSlot& slot = pointTable_[i];
    if (slot.x == x && slot.y == y && slot.z == z) return static_cast<int32_t>(i);
    i = (i + 1) & mask;
  }
  pointTable_[i] = PointSlot{x, y, z, stamp_, -1, -1, 0};
  ++pointCount_;
  return static_cast<int32_t>(i);
}

int32_t& MeshSlicer::PointHead(const glm::vec3& p) {
  ReservePoints(1);
  return pointTable_[PointSlotOf(p)].firstSegment;
}

// A closed surface cut by a plane has each directed edge once in each hull, except edges in the
// plane (see the header). An edge that the cut makes or shortens runs from the plane to a point off
// it -- at the plane a crossing point or a vertex there -- so the edges at each point on the plane
// are all it takes to see one walked twice: two sheets of the surface meeting there (a surface
// folded onto itself), of which no closed hull can be made. Few edges meet at a point, so the
// lists stay short.
void MeshSlicer::NoteEdge(int32_t at, uint32_t off, uint8_t hull, bool outgoing) {
  PointSlot& slot = pointTable_[at];
  const uint32_t kind = hull * 2u + (outgoing ? 1u : 0u);
  const glm::vec3& p = sourcePositions_[off];
  // One bit per kind of edge and a few bits of the far end: the list is only searched where an
  // edge of that kind may be there already.
  const uint32_t bit = uint32_t{1} << (kind * 8u + ((Bits(p.x) ^ Bits(p.y) * 3u ^ Bits(p.z) * 5u) & 7u));
  if (slot.edgeMask & bit) {
    for (int32_t e = slot.firstEdge; e >= 0; e = planeEdges_[e].next) {
      const PlaneEdge& edge = planeEdges_[e];
      if (edge.kind == kind && (edge.off == off || SamePoint(sourcePositions_[edge.off], p))) {
        folded_ = true;
        return;
      }
    }
  }
  slot.edgeMask |= bit;
  planeEdges_.push_back(PlaneEdge{off, slot.firstEdge, kind});
  slot.firstEdge = static_cast<int32_t>(planeEdges_.size() - 1);
}

void MeshSlicer::AddSegment(const glm::vec3& from, const glm::vec3& to, int32_t fromSlot, int32_t toSlot) {
  if (SamePoint(from, to)) return;
  // Two upper faces meeting along an edge in the plane walk it both ways: no border there.
  for (int32_t s = pointTable_[toSlot].firstSegment; s >= 0; s = segments_[s].nextFromSamePoint) {
    if (!segments_[s].used && SamePoint(segments_[s].to, from)) {
      segments_[s].used = true;
      return;
    }
  }
  const auto index = static_cast<int32_t>(segments_.size());
  int32_t& head = pointTable_[fromSlot].firstSegment;
  segments_.push_back(Segment{from, to, head, false});
  head = index;
}

glm::dvec2 MeshSlicer::Flat(const glm::vec3& p) const {
  const glm::dvec3 d = glm::dvec3(p) - planeOrigin_;
  return {glm::dot(d, planeV_), glm::dot(d, planeU_)};
}

void MeshSlicer::BuildLoops() {
  loopPoints_.clear();
  loopStarts_.clear();
  for (size_t s = 0; s < segments_.size(); ++s) {
    if (segments_[s].used) continue;
    const size_t begin = loopPoints_.size();
    const auto first = static_cast<int32_t>(s);
    const glm::vec3 start = segments_[s].from;
    int32_t current = first;
    while (true) {
      Segment& segment = segments_[current];
      segment.used = true;
      loopPoints_.push_back(segment.from);
      const glm::vec3 from = segment.from, to = segment.to;
      // Where loops touch (a section through a vertex where two parts of the solid meet), a point
      // has several ways on. The one that turns most sharply to the right keeps each loop on its
      // own side, so that loops touch without crossing.
      candidates_.clear();
      if (SamePoint(to, start)) candidates_.push_back(first);
      for (int32_t c = PointHead(to); c >= 0; c = segments_[c].nextFromSamePoint) {
        if (!segments_[c].used) candidates_.push_back(c);
      }
      int32_t next = candidates_.empty() ? -1 : candidates_[0];
      if (candidates_.size() > 1) {
        const glm::dvec2 here = Flat(to), back = Flat(from) - here;
        // Clockwise from the way back, in (0, 2 pi].
        auto turn = [&](int32_t k) {
          const glm::dvec2 d = Flat(segments_[k].to) - here;
          const double angle = -std::atan2(back.x * d.y - back.y * d.x, back.x * d.x + back.y * d.y);
          return angle <= 0.0 ? angle + 2.0 * std::numbers::pi : angle;
        };
        double best = turn(next);
        for (size_t c = 1; c < candidates_.size(); ++c) {
          const double t = turn(candidates_[c]);
          if (t < best) {
            best = t;
            next = candidates_[c];
          }
        }
      }
      if (next == first) {
        if (loopPoints_.size() - begin >= 3) {
          loopStarts_.push_back(static_cast<uint32_t>(begin));
        } else {
          loopPoints_.resize(begin);  // two points going there and back: no area to cover
        }
        break;
      }
      if (next < 0) {
        loopPoints_.resize(begin);  // an open section (open input): nothing to cap here
        break;
      }
      current = next;
    }
  }
  loopStarts_.push_back(static_cast<uint32_t>(loopPoints_.size()));
}

void MeshSlicer::TriangulateCaps(const glm::vec3& normal, const UvRegion& capUv, bool normals,
                                 bool uvs, Mesh& upper, Mesh& lower) {
  capTriangles_.clear();
  centroids_.clear();
  if (loopStarts_.size() < 2) return;
  flat_.resize(loopPoints_.size());
  for (size_t i = 0; i < loopPoints_.size(); ++i) flat_[i] = Flat(loopPoints_[i]);
  triangulator_.Triangulate(flat_, loopStarts_, collinear_, minHeight_, capTriangles_, centroids_);

  // Cap vertices: the loop points, then the few centroids, on each hull, facing away from it. The
  // uv mapping keeps the cap's proportions in uv units (see UvRegion).
  glm::dvec2 lo = flat_[0], hi = flat_[0];
  for (const glm::dvec2& p : flat_) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::dvec2 extent = hi - lo, centre = (lo + hi) * 0.5;
  const glm::dvec2 regionSize = glm::dvec2(capUv.max - capUv.min);
  const glm::dvec2 regionCentre = (glm::dvec2(capUv.min) + glm::dvec2(capUv.max)) * 0.5;
  double scale = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    if (extent[axis] > 0.0) scale = std::min(scale, std::abs(regionSize[axis]) / extent[axis]);
  }
  if (!std::isfinite(scale)) scale = 0.0;
  const auto upperBase = static_cast<uint32_t>(upper.positions.size());
  const auto lowerBase = static_cast<uint32_t>(lower.positions.size());
  auto addVertex = [&](const glm::vec3& position, const glm::dvec2& flat) {
    upper.positions.push_back(position);
    lower.positions.push_back(position);
    if (normals) {
      upper.normals.push_back(-normal);
      lower.normals.push_back(normal);
    }
    if (uvs) {
      const glm::dvec2 sign{regionSize.x < 0 ? -1.0 : 1.0, regionSize.y < 0 ? -1.0 : 1.0};
      const glm::vec2 uv = glm::vec2(regionCentre + (flat - centre) * scale * sign);
      upper.uvs.push_back(uv);
      lower.uvs.push_back(uv);
    }
  };
  for (size_t i = 0; i < loopPoints_.size(); ++i) addVertex(loopPoints_[i], flat_[i]);
  for (const CapTriangulator::Centroid& c : centroids_) {
    const glm::dvec3 p = (glm::dvec3(loopPoints_[c.a]) + glm::dvec3(loopPoints_[c.b]) +
                          glm::dvec3(loopPoints_[c.c])) / 3.0;
    addVertex(glm::vec3(p), (flat_[c.a] + flat_[c.b] + flat_[c.c]) / 3.0);
  }
  const size_t capSlot = upper.submeshes.size() - 1;
  for (size_t t = 0; t + 2 < capTriangles_.size(); t += 3) {
    const uint32_t a = capTriangles_[t], b = capTriangles_[t + 1], c = capTriangles_[t + 2];
    EmitTriangle(upper, capSlot, upperBase + a, upperBase + b, upperBase + c);
    EmitTriangle(lower, capSlot, lowerBase + a, lowerBase + c, lowerBase + b);
  }
}

// Checked on the rounded positions the hulls get (a centroid is rounded to float): every cap
// triangle turned like the loops, and none flat at the mesh's scale -- which would leave the hulls
// not closed in the strict sense. Where the section bends by less than its points' rounding and no
// flip helps, either can remain.
bool MeshSlicer::CapIsSound(const Mesh& upper, double flat) const {
  const auto& cap = upper.submeshes.back();
  const auto base = static_cast<uint32_t>(upper.positions.size() - loopPoints_.size() - centroids_.size());
  auto flatAt = [&](uint32_t vertex) {
    const uint32_t k = vertex - base;
    return k < flat_.size() ? flat_[k] : Flat(upper.positions[vertex]);
  };
  const double turn = triangulator_.LoopsClockwise() ? -1.0 : 1.0;
  for (size_t t = 0; t + 2 < cap.size(); t += 3) {
    const glm::dvec2 a = flatAt(cap[t]), b = flatAt(cap[t + 1]), c = flatAt(cap[t + 2]);
    const glm::dvec2 ab = b - a, bc = c - b, ca = a - c;
    const double twice = (ab.x * (c.y - a.y) - ab.y * (c.x - a.x)) * turn;
    if (!(twice > 0.0)) return false;
    // Seen along the normal a triangle is no thicker than it is (both area and sides shrink, the
    // sides by no more than the area), so only a thin projection needs the exact look.
    const double longest = std::max({glm::dot(ab, ab), glm::dot(bc, bc), glm::dot(ca, ca)});
    if (twice * twice <= flat * flat * longest &&
        SmallestHeight(upper.positions[cap[t]], upper.positions[cap[t + 1]], upper.positions[cap[t + 2]]) <= flat) {
      return false;
    }
  }
  return true;
}

bool MeshSlicer::Slice(const Mesh& source, const SlicePlane& plane, const UvRegion& capUv,
                       Mesh& upper, Mesh& lower) {
  if (&source == &upper || &source == &lower || &upper == &lower) return false;
  if (source.positions.empty() || source.submeshes.empty() || !source.IsValid()) return false;
  const glm::dvec3 n = plane.normal;
  const double length = glm::length(n);
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  const glm::dvec3 unit = n / length;
  const glm::dvec3 point = plane.point;

  const size_t vertexCount = source.positions.size();
  distance_.resize(vertexCount);
  side_.resize(vertexCount);
  glm::dvec3 lo(std::numeric_limits<double>::infinity()), hi(-std::numeric_limits<double>::infinity());
  double largest = 0.0;
  for (size_t i = 0; i < vertexCount; ++i) {
    const glm::dvec3 p = source.positions[i];
    const double d = glm::dot(p - point, unit);
    if (!std::isfinite(d)) return false;
    distance_[i] = d;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  }
  // One tolerance for the whole cut: relative to the mesh's size, and never finer than the rounding
  // of its coordinates (a mesh far from its origin has coarser floats).
  const glm::dvec3 size = hi - lo;
  const double floatStep = std::numeric_limits<float>::epsilon() * largest;
  const double onPlane = std::max({kOnPlane * std::max({size.x, size.y, size.z}), 8.0 * floatStep,
                                   std::numeric_limits<double>::min()});
  // Points on one line stray from it by their rounding; points on the plane may stand off it by the
  // tolerance, and so off a line they lie on in the mesh: no cap triangle is made thinner than that.
  collinear_ = floatStep;
  minHeight_ = onPlane;
  bool anyAbove = false, anyBelow = false;
  for (size_t i = 0; i < vertexCount; ++i) {
    const double d = distance_[i];
    side_[i] = d > onPlane ? 1 : (d < -onPlane ? -1 : 0);
    anyAbove |= side_[i] > 0;
    anyBelow |= side_[i] < 0;
  }
  // A plane that only grazes the surface (touching a face, an edge or a vertex) has nothing on one
  // side: a miss.
  if (!anyAbove || !anyBelow) return false;

  if (++stamp_ == 0) {  // wrapped: forget every stamp
    for (auto& slot : edgeTable_) slot.stamp = 0;
    for (auto& slot : pointTable_) slot.stamp = 0;
    stamp_ = 1;
  }
  edgeCount_ = 0;
  pointCount_ = 0;
  segments_.clear();
  planeEdges_.clear();
  folded_ = false;
  sourcePositions_ = source.positions.data();
  upper.Clear();
  lower.Clear();
  upper.submeshes.resize(source.submeshes.size() + 1);
  lower.submeshes.resize(source.submeshes.size() + 1);
  upperMap_.assign(vertexCount, kNone);
  lowerMap_.assign(vertexCount, kNone);

  // Plane coordinates with the axes swapped (cross(u, v) = normal, coordinates (v, u)), so that the
  // upper cap -- which faces against the normal -- has counter-clockwise outlines.
  const glm::dvec3 helper = std::abs(unit.y) < 0.9 ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
  planeU_ = glm::normalize(glm::cross(unit, helper));
  planeV_ = glm::cross(unit, planeU_);
  planeOrigin_ = point;

  const auto& positions = source.positions;
  auto whole = [&](size_t s, const uint32_t idx[3], bool toUpper) {
    Mesh& out = toUpper ? upper : lower;
    auto& map = toUpper ? upperMap_ : lowerMap_;
    const uint32_t a = MapVertex(source, idx[0], map, out);
    const uint32_t b = MapVertex(source, idx[1], map, out);
    const uint32_t c = MapVertex(source, idx[2], map, out);
    auto& target = out.submeshes[s];
    target.push_back(a);
    target.push_back(b);
    target.push_back(c);
  };
  for (size_t s = 0; s < source.submeshes.size(); ++s) {
    const auto& list = source.submeshes[s];
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const uint32_t idx[3] = {list[t], list[t + 1], list[t + 2]};
      const int8_t side[3] = {side_[idx[0]], side_[idx[1]], side_[idx[2]]};
      const bool hasAbove = side[0] > 0 || side[1] > 0 || side[2] > 0;
      const bool hasBelow = side[0] < 0 || side[1] < 0 || side[2] < 0;
      if (!hasAbove || !hasBelow) {
        bool toUpper = hasAbove;
        if (!hasAbove && !hasBelow) {
          // In the plane: the face belongs to the hull it faces away from.
          const glm::dvec3 a = positions[idx[0]], b = positions[idx[1]], c = positions[idx[2]];
          toUpper = glm::dot(glm::cross(b - a, c - a), unit) < 0.0;
        }
        whole(s, idx, toUpper);
        if (side[0] != 0 && side[1] != 0 && side[2] != 0) continue;
        ReservePoints(3);
        for (int e = 0; e < 3; ++e) {
          const int f = (e + 1) % 3;
          if ((side[e] == 0) == (side[f] == 0)) continue;
          const bool outgoing = side[e] == 0;
          NoteEdge(PointSlotOf(positions[idx[outgoing ? e : f]]), idx[outgoing ? f : e],
                   toUpper ? 0 : 1, outgoing);
        }
        // The upper hull's border along the plane, walked backwards: the upper cap's outline.
        if (toUpper) {
          for (int e = 0; e < 3; ++e) {
            if (side[e] == 0 && side[(e + 1) % 3] == 0) {
              const glm::vec3 &from = positions[idx[(e + 1) % 3]], &to = positions[idx[e]];
              ReservePoints(2);
              const int32_t fromSlot = PointSlotOf(from);
              AddSegment(from, to, fromSlot, PointSlotOf(to));
            }
          }
        }
        continue;
      }
      const int onPlane = (side[0] == 0) + (side[1] == 0) + (side[2] == 0);
      if (onPlane == 1) {
        // One corner on the plane, one on each side: split along the line from that corner.
        const int k = side[0] == 0 ? 0 : (side[1] == 0 ? 1 : 2);
        const uint32_t z = idx[k], x = idx[(k + 1) % 3], y = idx[(k + 2) % 3];
        const EdgeSlot cut = CutEdge(source, x, y, upper, lower);
        ReservePoints(2);
        const int32_t zSlot = PointSlotOf(positions[z]), cutSlot = PointSlotOf(cut.position);
        const bool xUp = side_[x] > 0;
        Mesh& xMesh = xUp ? upper : lower;
        Mesh& yMesh = xUp ? lower : upper;
        auto& xMap = xUp ? upperMap_ : lowerMap_;
        auto& yMap = xUp ? lowerMap_ : upperMap_;
        if (EmitTriangle(xMesh, s, MapVertex(source, z, xMap, xMesh), MapVertex(source, x, xMap, xMesh),
                         xUp ? cut.upperVertex : cut.lowerVertex)) {
          NoteEdge(zSlot, x, xUp ? 0 : 1, true);
          NoteEdge(cutSlot, x, xUp ? 0 : 1, false);
        }
        if (EmitTriangle(yMesh, s, MapVertex(source, z, yMap, yMesh), xUp ? cut.lowerVertex : cut.upperVertex,
                         MapVertex(source, y, yMap, yMesh))) {
          NoteEdge(cutSlot, y, xUp ? 1 : 0, true);
          NoteEdge(zSlot, y, xUp ? 1 : 0, false);
        }
        if (xUp) {
          AddSegment(positions[z], cut.position, zSlot, cutSlot);
        } else {
          AddSegment(cut.position, positions[z], cutSlot, zSlot);
        }
        continue;
      }
      // Rotate so that corner 0 is alone on its side; the winding is kept.
      const bool up[3] = {side[0] > 0, side[1] > 0, side[2] > 0};
      const int lone = up[0] == up[1] ? 2 : (up[0] == up[2] ? 1 : 0);
      const uint32_t v0 = idx[lone], v1 = idx[(lone + 1) % 3], v2 = idx[(lone + 2) % 3];
      const EdgeSlot e01 = CutEdge(source, v0, v1, upper, lower);
      const EdgeSlot e20 = CutEdge(source, v2, v0, upper, lower);
      ReservePoints(2);
      const int32_t s01 = PointSlotOf(e01.position), s20 = PointSlotOf(e20.position);
      const bool loneUp = up[lone];
      const uint8_t loneHull = loneUp ? 0 : 1, otherHull = loneUp ? 1 : 0;
      Mesh& loneMesh = loneUp ? upper : lower;
      Mesh& otherMesh = loneUp ? lower : upper;
      auto& loneMap = loneUp ? upperMap_ : lowerMap_;
      auto& otherMap = loneUp ? lowerMap_ : upperMap_;
      const uint32_t l01 = loneUp ? e01.upperVertex : e01.lowerVertex;
      const uint32_t l20 = loneUp ? e20.upperVertex : e20.lowerVertex;
      const uint32_t o01 = loneUp ? e01.lowerVertex : e01.upperVertex;
      const uint32_t o20 = loneUp ? e20.lowerVertex : e20.upperVertex;
      if (EmitTriangle(loneMesh, s, MapVertex(source, v0, loneMap, loneMesh), l01, l20)) {
        NoteEdge(s01, v0, loneHull, false);
        NoteEdge(s20, v0, loneHull, true);
      }
      const uint32_t m1 = MapVertex(source, v1, otherMap, otherMesh);
      const uint32_t m2 = MapVertex(source, v2, otherMap, otherMesh);
      if (EmitTriangle(otherMesh, s, o01, m1, m2)) {
        NoteEdge(s01, v1, otherHull, true);
        NoteEdge(s01, v2, otherHull, false);
      }
      if (EmitTriangle(otherMesh, s, o01, m2, o20)) {
        NoteEdge(s01, v2, otherHull, true);
        NoteEdge(s20, v2, otherHull, false);
      }
      if (loneUp) {
        AddSegment(e20.position, e01.position, s20, s01);
      } else {
        AddSegment(e01.position, e20.position, s01, s20);
      }
    }
  }

  if (folded_) {
    upper.Clear();
    lower.Clear();
    return false;
  }
  BuildLoops();
  TriangulateCaps(glm::vec3(unit), capUv, source.HasNormals(), source.HasUvs(), upper, lower);
  if (!CapIsSound(upper, kDegenerateHeight * std::max({size.x, size.y, size.z}))) {
    upper.Clear();
    lower.Clear();
    return false;
  }
  return true;
}

}  // namespace velmora::engine
