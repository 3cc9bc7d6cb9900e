#include "engine/packages/mesh_slicer/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// Positive when c lies to the left of a->b.
double Orient(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool InTriangle(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c, const glm::dvec2& p) {
  return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

bool SegmentsCross(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c, const glm::dvec2& d) {
  double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
  return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

void PushVertex(const Mesh& source, uint32_t index, Mesh& out) {
  out.positions.push_back(source.positions[index]);
  if (source.HasNormals()) out.normals.push_back(source.normals[index]);
  if (source.HasUvs()) out.uvs.push_back(source.uvs[index]);
}

// Adds a triangle unless two of its corners coincide: such a sliver adds two opposite edges and no
// surface, so leaving it out keeps the hull closed.
void EmitTriangle(Mesh& out, size_t submesh, uint32_t a, uint32_t b, uint32_t c) {
  const auto& p = out.positions;
  if (SamePoint(p[a], p[b]) || SamePoint(p[b], p[c]) || SamePoint(p[a], p[c])) return;
  auto& list = out.submeshes[submesh];
  list.push_back(a);
  list.push_back(b);
  list.push_back(c);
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

int32_t& MeshSlicer::PointHead(const glm::vec3& p) {
  if ((pointCount_ + 1) * 2 > pointTable_.size()) GrowPointTable((pointCount_ + 1) * 2);
  const uint32_t x = Bits(p.x), y = Bits(p.y), z = Bits(p.z);
  const size_t mask = pointTable_.size() - 1;
  size_t i = Mix((uint64_t{x} << 32) ^ (uint64_t{y} << 16) ^ z) & mask;
  while (pointTable_[i].stamp == stamp_) {
    PointSlot& slot = pointTable_[i];
    if (slot.x == x && slot.y == y && slot.z == z) return slot.firstSegment;
    i = (i + 1) & mask;
  }
  PointSlot& slot = pointTable_[i];
  slot = PointSlot{x, y, z, stamp_, -1};
  ++pointCount_;
  return slot.firstSegment;
}

void MeshSlicer::AddSegment(const glm::vec3& from, const glm::vec3& to) {
  if (SamePoint(from, to)) return;
  const auto index = static_cast<int32_t>(segments_.size());
  segments_.push_back(Segment{from, to, -1, false});
  int32_t& head = PointHead(from);
  segments_[index].nextFromSamePoint = head;
  head = index;
}

void MeshSlicer::BuildLoops() {
  loopPoints_.clear();
  loopStarts_.clear();
  for (size_t s = 0; s < segments_.size(); ++s) {
    if (segments_[s].used) continue;
    const size_t begin = loopPoints_.size();
    const glm::vec3 start = segments_[s].from;
    auto current = static_cast<int32_t>(s);
    while (true) {
      Segment& segment = segments_[current];
      segment.used = true;
      loopPoints_.push_back(segment.from);
      const glm::vec3 to = segment.to;
      if (SamePoint(to, start)) {
        if (loopPoints_.size() - begin >= 3) {
          loopStarts_.push_back(static_cast<uint32_t>(begin));
        } else {
          loopPoints_.resize(begin);  // two points going there and back: no area to cover
        }
        break;
      }
      int32_t next = PointHead(to);
      while (next >= 0 && segments_[next].used) next = segments_[next].nextFromSamePoint;
      if (next < 0) {
        loopPoints_.resize(begin);  // an open section (open input): nothing to cap here
        break;
      }
      current = next;
    }
  }
  loopStarts_.push_back(static_cast<uint32_t>(loopPoints_.size()));
}

int32_t MeshSlicer::BridgeHole(int32_t outerStart, int32_t holeStart) {
  // The hole's right-most point is joined to the nearest point of the outline that it can see;
  // the joint is walked twice (there and back), which turns outline and hole into one ring.
  int32_t h = holeStart;
  for (int32_t n = ring_[holeStart].next; n != holeStart; n = ring_[n].next) {
    if (ring_[n].x > ring_[h].x) h = n;
  }
  const glm::dvec2 hp{ring_[h].x, ring_[h].y};
  auto pos = [&](int32_t n) { return glm::dvec2{ring_[n].x, ring_[n].y}; };

  auto visible = [&](int32_t p) {
    const glm::dvec2 pp = pos(p);
    // Inside the outline's corner at p.
    const glm::dvec2 prev = pos(ring_[p].prev), next = pos(ring_[p].next);
    bool inside = Orient(prev, pp, next) > 0
                      ? Orient(prev, pp, hp) > 0 && Orient(pp, next, hp) > 0
                      : Orient(prev, pp, hp) >= 0 || Orient(pp, next, hp) >= 0;
    if (!inside) return false;
    int32_t n = outerStart;
    do {
      int32_t m = ring_[n].next;
      if (SegmentsCross(hp, pp, pos(n), pos(m))) return false;
      n = m;
    } while (n != outerStart);
    n = holeStart;
    do {
      int32_t m = ring_[n].next;
      if (SegmentsCross(hp, pp, pos(n), pos(m))) return false;
      n = m;
    } while (n != holeStart);
    return true;
  };

  int32_t best = -1, nearest = outerStart;
  double bestDistance = std::numeric_limits<double>::infinity();
  double nearestDistance = std::numeric_limits<double>::infinity();
  int32_t n = outerStart;
  do {
    const glm::dvec2 d = pos(n) - hp;
    const double dist = d.x * d.x + d.y * d.y;
    if (dist < nearestDistance) {
      nearestDistance = dist;
      nearest = n;
    }
    if (dist < bestDistance && visible(n)) {
      bestDistance = dist;
      best = n;
    }
    n = ring_[n].next;
  } while (n != outerStart);
  // Degenerate sections (touching or overlapping loops) may leave no clean joint; joining to the
  // nearest point still gives a closed cap.
  const int32_t p = best >= 0 ? best : nearest;

  const RingNode pCopy = ring_[p], hCopy = ring_[h];
  const auto p2 = static_cast<int32_t>(ring_.size());
  ring_.push_back(pCopy);
  const auto h2 = static_cast<int32_t>(ring_.size());
  ring_.push_back(hCopy);
  const int32_t pNext = ring_[p].next, hPrev = ring_[h].prev;
  ring_[p].next = h;
  ring_[h].prev = p;
  ring_[h2].next = p2;
  ring_[p2].prev = h2;
  ring_[p2].next = pNext;
  ring_[pNext].prev = p2;
  ring_[hPrev].next = h2;
  ring_[h2].prev = hPrev;
  return outerStart;
}

void MeshSlicer::TriangulateRing(int32_t start, int32_t count) {
  auto pos = [&](int32_t n) { return glm::dvec2{ring_[n].x, ring_[n].y}; };
  auto emit = [&](int32_t a, int32_t b, int32_t c) {
    capTriangles_.push_back(ring_[a].point);
    capTriangles_.push_back(ring_[b].point);
    capTriangles_.push_back(ring_[c].point);
  };
  auto isEar = [&](int32_t ear) {
    const int32_t pa = ring_[ear].prev, pc = ring_[ear].next;
    const glm::dvec2 a = pos(pa), b = pos(ear), c = pos(pc);
    if (Orient(a, b, c) <= 0) return false;
    for (int32_t n = ring_[pc].next; n != pa; n = ring_[n].next) {
      const glm::dvec2 p = pos(n);
      if (p == a || p == b || p == c) continue;  // the other copy of a joint point
      if (InTriangle(a, b, c, p)) return false;
    }
    return true;
  };

  // Strict ears first; when a whole turn finds none (collinear runs, overlaps in degenerate input),
  // accept convex corners, then flat ones, then any: the ring always shrinks, and every triangle uses
  // ring edges in ring order, so the cap stays closed whatever the geometry.
  int32_t ear = start, stop = start;
  int level = 0;
  while (count > 3) {
    const int32_t pa = ring_[ear].prev, pc = ring_[ear].next;
    bool clip = false;
    switch (level) {
      case 0: clip = isEar(ear); break;
      case 1: clip = Orient(pos(pa), pos(ear), pos(pc)) > 0; break;
      case 2: clip = Orient(pos(pa), pos(ear), pos(pc)) >= 0; break;
      default: clip = true; break;
    }
    if (clip) {
      emit(pa, ear, pc);
      ring_[pa].next = pc;
      ring_[pc].prev = pa;
      --count;
      ear = pc;
      stop = pc;
      level = 0;
      continue;
    }
    ear = pc;
    if (ear == stop) ++level;
  }
  if (count == 3) emit(ring_[ear].prev, ear, ring_[ear].next);
}

void MeshSlicer::TriangulateCaps(const glm::vec3& normal, const UvRegion& capUv, bool normals,
                                 bool uvs, Mesh& upper, Mesh& lower) {
  capTriangles_.clear();
  const size_t loopCount = loopStarts_.size() - 1;
  if (loopCount == 0) return;

  // Plane coordinates with the axes swapped (cross(u, v) = normal, coordinates (v, u)), so that the
  // upper cap -- which faces against the normal -- has counter-clockwise outlines.
  const glm::dvec3 n = normal;
  const glm::dvec3 helper = std::abs(n.y) < 0.9 ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
  const glm::dvec3 u = glm::normalize(glm::cross(n, helper));
  const glm::dvec3 v = glm::cross(n, u);
  const glm::dvec3 origin = loopPoints_[0];
  flat_.resize(loopPoints_.size());
  for (size_t i = 0; i < loopPoints_.size(); ++i) {
    const glm::dvec3 p = glm::dvec3(loopPoints_[i]) - origin;
    flat_[i] = {glm::dot(p, v), glm::dot(p, u)};
  }

  loopArea_.resize(loopCount);
  size_t largest = 0;
  for (size_t l = 0; l < loopCount; ++l) {
    double area = 0;
    const uint32_t b = loopStarts_[l], e = loopStarts_[l + 1];
    for (uint32_t i = b; i < e; ++i) {
      const glm::dvec2& p = flat_[i];
      const glm::dvec2& q = flat_[i + 1 < e ? i + 1 : b];
      area += p.x * q.y - q.x * p.y;
    }
    loopArea_[l] = area * 0.5;
    if (std::abs(loopArea_[l]) > std::abs(loopArea_[largest])) largest = l;
  }
  // Outlines wind like the largest loop, holes the other way (the sign flips for inside-out input).
  const double outerSign = loopArea_[largest] >= 0 ? 1.0 : -1.0;
  auto isOuter = [&](size_t l) { return loopArea_[l] * outerSign >= 0; };
  auto contains = [&](size_t outer, const glm::dvec2& p) {
    bool inside = false;
    const uint32_t b = loopStarts_[outer], e = loopStarts_[outer + 1];
    for (uint32_t i = b, j = e - 1; i < e; j = i++) {
      const glm::dvec2& a = flat_[i];
      const glm::dvec2& c = flat_[j];
      if ((a.y > p.y) != (c.y > p.y) && p.x < (c.x - a.x) * (p.y - a.y) / (c.y - a.y) + a.x) {
        inside = !inside;
      }
    }
    return inside;
  };
  // Each hole belongs to the smallest outline around it; a hole inside none is capped on its own.
  loopParent_.assign(loopCount, -1);
  for (size_t l = 0; l < loopCount; ++l) {
    if (isOuter(l)) continue;
    const glm::dvec2 probe = flat_[loopStarts_[l]];
    for (size_t o = 0; o < loopCount; ++o) {
      if (!isOuter(o) || !contains(o, probe)) continue;
      if (loopParent_[l] < 0 || std::abs(loopArea_[o]) < std::abs(loopArea_[loopParent_[l]])) {
        loopParent_[l] = static_cast<int32_t>(o);
      }
    }
  }

  auto buildRing = [&](size_t l, double mirror) {
    const uint32_t b = loopStarts_[l], e = loopStarts_[l + 1];
    const auto first = static_cast<int32_t>(ring_.size());
    const auto count = static_cast<int32_t>(e - b);
    for (uint32_t i = b; i < e; ++i) {
      const auto index = static_cast<int32_t>(ring_.size());
      RingNode node;
      node.x = flat_[i].x * mirror;
      node.y = flat_[i].y;
      node.point = i;
      node.prev = index == first ? first + count - 1 : index - 1;
      node.next = index == first + count - 1 ? first : index + 1;
      ring_.push_back(node);
    }
    return first;
  };

  ring_.clear();
  for (size_t l = 0; l < loopCount; ++l) {
    const bool standalone = !isOuter(l) && loopParent_[l] < 0;
    if (!isOuter(l) && !standalone) continue;
    // Mirroring makes the ring counter-clockwise without changing its order, so the triangles keep
    // the loop's direction.
    const double mirror = loopArea_[l] >= 0 ? 1.0 : -1.0;
    ring_.clear();
    const int32_t start = buildRing(l, mirror);
    auto count = static_cast<int32_t>(loopStarts_[l + 1] - loopStarts_[l]);
    // Holes from right to left, so that each joint sees the outline before later holes cut it off.
    order_.clear();
    for (size_t h = 0; h < loopCount; ++h) {
      if (loopParent_[h] == static_cast<int32_t>(l)) order_.push_back(static_cast<int32_t>(h));
    }
    auto maxX = [&](int32_t h) {
      double m = -std::numeric_limits<double>::infinity();
      for (uint32_t i = loopStarts_[h]; i < loopStarts_[h + 1]; ++i) m = std::max(m, flat_[i].x * mirror);
      return m;
    };
    std::sort(order_.begin(), order_.end(), [&](int32_t a, int32_t b) { return maxX(a) > maxX(b); });
    for (int32_t h : order_) {
      const int32_t holeStart = buildRing(static_cast<size_t>(h), mirror);
      BridgeHole(start, holeStart);
      count += static_cast<int32_t>(loopStarts_[h + 1] - loopStarts_[h]) + 2;
    }
    TriangulateRing(start, count);
  }

  // Cap vertices: one per loop point on each hull, facing away from that hull.
  glm::dvec2 lo = flat_[0], hi = flat_[0];
  for (const glm::dvec2& p : flat_) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::dvec2 extent = hi - lo;
  const double scale = std::max({extent.x, extent.y, 1e-12});
  const glm::dvec2 offset = (glm::dvec2(scale) - extent) * 0.5;
  const glm::dvec2 regionSize = glm::dvec2(capUv.max - capUv.min);
  const auto upperBase = static_cast<uint32_t>(upper.positions.size());
  const auto lowerBase = static_cast<uint32_t>(lower.positions.size());
  for (size_t i = 0; i < loopPoints_.size(); ++i) {
    const glm::vec2 uv =
        glm::vec2(glm::dvec2(capUv.min) + (flat_[i] - lo + offset) / scale * regionSize);
    upper.positions.push_back(loopPoints_[i]);
    lower.positions.push_back(loopPoints_[i]);
    if (normals) {
      upper.normals.push_back(-normal);
      lower.normals.push_back(normal);
    }
    if (uvs) {
      upper.uvs.push_back(uv);
      lower.uvs.push_back(uv);
    }
  }
  const size_t capSlot = upper.submeshes.size() - 1;
  for (size_t t = 0; t + 2 < capTriangles_.size(); t += 3) {
    const uint32_t a = capTriangles_[t], b = capTriangles_[t + 1], c = capTriangles_[t + 2];
    EmitTriangle(upper, capSlot, upperBase + a, upperBase + b, upperBase + c);
    EmitTriangle(lower, capSlot, lowerBase + a, lowerBase + c, lowerBase + b);
  }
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
  double minD = std::numeric_limits<double>::infinity();
  double maxD = -minD;
  double extent = 0.0;
  for (size_t i = 0; i < vertexCount; ++i) {
    const glm::dvec3 p = source.positions[i];
    const double d = glm::dot(p - point, unit);
    if (!std::isfinite(d)) return false;
    distance_[i] = static_cast<float>(d);
    minD = std::min(minD, d);
    maxD = std::max(maxD, d);
    extent = std::max({extent, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  }
  // A plane that only grazes the surface would make a sliver hull of zero volume: treat as a miss.
  const double eps = 1e-6 * std::max(1.0, extent);
  if (maxD <= eps || minD >= -eps) return false;

  if (++stamp_ == 0) {  // wrapped: forget every stamp
    for (auto& slot : edgeTable_) slot.stamp = 0;
    for (auto& slot : pointTable_) slot.stamp = 0;
    stamp_ = 1;
  }
  edgeCount_ = 0;
  pointCount_ = 0;
  segments_.clear();
  upper.Clear();
  lower.Clear();
  upper.submeshes.resize(source.submeshes.size() + 1);
  lower.submeshes.resize(source.submeshes.size() + 1);
  upperMap_.assign(vertexCount, kNone);
  lowerMap_.assign(vertexCount, kNone);

  const glm::vec3 unitF = glm::vec3(unit);
  for (size_t s = 0; s < source.submeshes.size(); ++s) {
    const auto& list = source.submeshes[s];
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const uint32_t idx[3] = {list[t], list[t + 1], list[t + 2]};
      const bool up[3] = {distance_[idx[0]] >= 0, distance_[idx[1]] >= 0, distance_[idx[2]] >= 0};
      if (up[0] == up[1] && up[1] == up[2]) {
        Mesh& out = up[0] ? upper : lower;
        auto& map = up[0] ? upperMap_ : lowerMap_;
        const uint32_t a = MapVertex(source, idx[0], map, out);
        const uint32_t b = MapVertex(source, idx[1], map, out);
        const uint32_t c = MapVertex(source, idx[2], map, out);
        auto& target = out.submeshes[s];
        target.push_back(a);
        target.push_back(b);
        target.push_back(c);
        continue;
      }
      // Rotate so that corner 0 is alone on its side; the winding is kept.
      const int lone = up[0] == up[1] ? 2 : (up[0] == up[2] ? 1 : 0);
      const uint32_t v0 = idx[lone], v1 = idx[(lone + 1) % 3], v2 = idx[(lone + 2) % 3];
      const EdgeSlot e01 = CutEdge(source, v0, v1, upper, lower);
      const EdgeSlot e20 = CutEdge(source, v2, v0, upper, lower);
      const bool loneUp = up[lone];
      Mesh& loneMesh = loneUp ? upper : lower;
      Mesh& otherMesh = loneUp ? lower : upper;
      auto& loneMap = loneUp ? upperMap_ : lowerMap_;
      auto& otherMap = loneUp ? lowerMap_ : upperMap_;
      const uint32_t l01 = loneUp ? e01.upperVertex : e01.lowerVertex;
      const uint32_t l20 = loneUp ? e20.upperVertex : e20.lowerVertex;
      const uint32_t o01 = loneUp ? e01.lowerVertex : e01.upperVertex;
      const uint32_t o20 = loneUp ? e20.lowerVertex : e20.upperVertex;
      EmitTriangle(loneMesh, s, MapVertex(source, v0, loneMap, loneMesh), l01, l20);
      const uint32_t m1 = MapVertex(source, v1, otherMap, otherMesh);
      const uint32_t m2 = MapVertex(source, v2, otherMap, otherMesh);
      EmitTriangle(otherMesh, s, o01, m1, m2);
      EmitTriangle(otherMesh, s, o01, m2, o20);
      // The upper cap runs against the upper hull's border along the cut.
      if (loneUp) {
        AddSegment(e20.position, e01.position);
      } else {
        AddSegment(e01.position, e20.position);
      }
    }
  }

  BuildLoops();
  TriangulateCaps(unitF, capUv, source.HasNormals(), source.HasUvs(), upper, lower);
  return true;
}

}  // namespace velmora::engine
