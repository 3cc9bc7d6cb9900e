#include "engine/packages/mesh_slicer/cap_triangulator.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace velmora::engine {
namespace {

enum Kind : uint8_t { kStart, kSplit, kEnd, kMerge, kRegular };

// Positive when c lies to the left of a->b.
double Orient(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The sine of a triangle's smallest angle (which lies opposite its shortest side and is at most
// 60 degrees), for a counter-clockwise triangle; 0 for a flat or inverted one.
double SmallestAngle(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  const double twice = Orient(a.x, a.y, b.x, b.y, c.x, c.y);
  if (!(twice > 0.0)) return 0.0;
  double sides[3] = {glm::length(b - a), glm::length(c - b), glm::length(a - c)};
  std::sort(sides, sides + 3);
  return twice / (sides[1] * sides[2]);
}

// A counter-clockwise triangle's smallest height (0 for a flat or inverted one).
double SmallestHeight(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c) {
  const double twice = Orient(a.x, a.y, b.x, b.y, c.x, c.y);
  if (!(twice > 0.0)) return 0.0;
  return twice / std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
}

// True when p lies strictly between a and q and no farther than `tolerance` from the line a-q.
bool OnSegment(const glm::dvec2& a, const glm::dvec2& p, const glm::dvec2& q, double tolerance) {
  const glm::dvec2 d = q - a, ap = p - a;
  const double length2 = d.x * d.x + d.y * d.y;
  if (!(length2 > 0.0)) return false;
  const double t = (ap.x * d.x + ap.y * d.y) / length2;
  if (!(t > 0.0 && t < 1.0)) return false;
  const double cross = d.x * ap.y - d.y * ap.x;
  return cross * cross <= tolerance * tolerance * length2;
}

}  // namespace

bool CapTriangulator::Above(int32_t a, int32_t b) const {
  const Node &p = nodes_[a], &q = nodes_[b];
  if (p.y != q.y) return p.y > q.y;
  if (p.x != q.x) return p.x < q.x;
  if (p.point != q.point) return p.point < q.point;
  return a < b;
}

bool CapTriangulator::RightOf(int32_t edge, int32_t node) const {
  int32_t top = edge, bottom = origNext_[edge];
  if (Above(bottom, top)) std::swap(top, bottom);
  const Node &t = nodes_[top], &b = nodes_[bottom], &p = nodes_[node];
  // Edges crossing the sweep line run downwards, so their left side (in the orientation sense) is +x.
  const double o = Orient(t.x, t.y, b.x, b.y, p.x, p.y);
  if (o != 0.0) return o > 0.0;
  // On the edge's line (loops touching at a point): decide as if every x were moved right by a hair
  // times the point's number, the same order Above() gives points at one place.
  const double ot = t.point, ob = b.point, op = p.point;
  return (ob - ot) * (p.y - t.y) - (b.y - t.y) * (op - ot) > 0.0;
}

int32_t CapTriangulator::EdgeLeftOf(int32_t node) const {
  size_t lo = 0, hi = status_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (RightOf(status_[mid], node)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo == 0 ? -1 : status_[lo - 1];
}

void CapTriangulator::InsertEdge(int32_t edge, int32_t node) {
  size_t lo = 0, hi = status_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (RightOf(status_[mid], node)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  status_.insert(status_.begin() + static_cast<ptrdiff_t>(lo), edge);
  inStatus_[edge] = 1;
  helper_[edge] = node;
}

void CapTriangulator::RemoveEdge(int32_t edge, int32_t node) {
  if (!inStatus_[edge]) return;
  inStatus_[edge] = 0;
  // The edge ends at `node`, so it sits just after the edges that have the node on their right.
  size_t lo = 0, hi = status_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (RightOf(status_[mid], node)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  auto at = std::find(status_.begin() + static_cast<ptrdiff_t>(lo), status_.end(), edge);
  if (at == status_.end()) at = std::find(status_.begin(), status_.end(), edge);  // crossing input
  if (at != status_.end()) status_.erase(at);
}

// Adds the diagonal a-b by doubling both ends: `a` keeps its incoming edge and leaves along the
// diagonal, the returned copy of `a` comes in along the diagonal and keeps a's outgoing edge (and
// likewise for b). This splits one ring in two, or joins a hole's ring to its outline.
int32_t CapTriangulator::Connect(int32_t a, int32_t b) {
  if (a == b || nodes_[a].next == b || nodes_[a].prev == b) return a;
  const int32_t oa = nodes_[a].orig, ob = nodes_[b].orig;
  if (origNext_[oa] == ob || origNext_[ob] == oa) return a;
  const auto a2 = static_cast<int32_t>(nodes_.size());
  const int32_t b2 = a2 + 1;
  const Node copyA = nodes_[a], copyB = nodes_[b];
  nodes_.push_back(copyA);
  nodes_.push_back(copyB);
  const int32_t an = nodes_[a].next, bp = nodes_[b].prev;
  nodes_[a].next = b;
  nodes_[b].prev = a;
  nodes_[a2].next = an;
  nodes_[an].prev = a2;
  nodes_[bp].next = b2;
  nodes_[b2].prev = bp;
  nodes_[b2].next = a2;
  nodes_[a2].prev = b2;
  return a2;
}

// The monotone partition of de Berg et al. ("Computational Geometry", chapter 3), with each helper
// kept as the very copy of its vertex that faces down into the helper's region, so that a later
// diagonal to it leaves from the right side of the vertex.
void CapTriangulator::Sweep() {
  const auto n = static_cast<size_t>(loopNodes_);
  kind_.resize(n);
  for (int32_t i = 0; i < loopNodes_; ++i) {
    const int32_t u = nodes_[i].prev, w = nodes_[i].next;
    const bool uBelow = Above(i, u), wBelow = Above(i, w);
    const Node &pu = nodes_[u], &pi = nodes_[i], &pw = nodes_[w];
    const bool convex = Orient(pu.x, pu.y, pi.x, pi.y, pw.x, pw.y) >= 0.0;
    if (uBelow && wBelow) {
      kind_[i] = convex ? kStart : kSplit;
    } else if (!uBelow && !wBelow) {
      kind_[i] = convex ? kEnd : kMerge;
    } else {
      kind_[i] = kRegular;
    }
  }
  status_.clear();
  helper_.assign(n, -1);
  inStatus_.assign(n, 0);
  auto isMerge = [&](int32_t node) { return node >= 0 && kind_[nodes_[node].orig] == kMerge; };

  for (int32_t v : order_) {
    // The edge u -> v is named after u (an earlier diagonal from u may have put a copy of u there).
    const int32_t prevEdge = nodes_[nodes_[v].prev].orig;
    switch (kind_[v]) {
      case kStart:
        InsertEdge(v, v);
        break;
      case kEnd:
        if (inStatus_[prevEdge] && isMerge(helper_[prevEdge])) Connect(v, helper_[prevEdge]);
        RemoveEdge(prevEdge, v);
        break;
      case kSplit: {
        const int32_t left = EdgeLeftOf(v);
        if (left < 0) {  // nothing to its left: only crossing or inside-out input gets here
          InsertEdge(v, v);
          break;
        }
        const int32_t right = Connect(v, helper_[left]);
        helper_[left] = v;
        InsertEdge(v, right);
        break;
      }
      case kMerge: {
        int32_t below = v;
        if (inStatus_[prevEdge] && isMerge(helper_[prevEdge])) below = Connect(v, helper_[prevEdge]);
        RemoveEdge(prevEdge, v);
        const int32_t left = EdgeLeftOf(v);
        if (left >= 0) {
          if (isMerge(helper_[left])) Connect(below, helper_[left]);
          helper_[left] = below;
        }
        break;
      }
      default: {
        if (Above(nodes_[v].prev, v)) {  // the region lies to the right of v
          int32_t below = v;
          if (inStatus_[prevEdge] && isMerge(helper_[prevEdge])) below = Connect(v, helper_[prevEdge]);
          RemoveEdge(prevEdge, v);
          InsertEdge(v, below);
        } else {
          const int32_t left = EdgeLeftOf(v);
          if (left >= 0) {
            if (isMerge(helper_[left])) Connect(v, helper_[left]);
            helper_[left] = v;
          }
        }
        break;
      }
    }
  }
}

void CapTriangulator::Emit(int32_t a, int32_t b, int32_t c) {
  // In ring order, which is the loops' direction.
  int32_t t[3] = {a, b, c};
  std::sort(t, t + 3, [&](int32_t x, int32_t y) { return ringPos_[x] < ringPos_[y]; });
  fan_.clear();
  int sides = 0;
  // A loop edge with put-back points: a ring edge (not a diagonal inside the piece, which in
  // overlapping input may join the same two points) between neighbours on the loop.
  auto carries = [&](int e) {
    const int32_t x = t[e], y = t[(e + 1) % 3], from = nodes_[x].orig;
    return nodes_[x].next == y && origNext_[from] == nodes_[y].orig && runBegin_[from] < runEnd_[from];
  };
  for (int e = 0; e < 3; ++e) {
    const int32_t from = nodes_[t[e]].orig;
    fan_.push_back(nodes_[t[e]].point);
    if (carries(e)) {
      ++sides;
      fan_.insert(fan_.end(), run_.begin() + runBegin_[from], run_.begin() + runEnd_[from]);
    }
  }
  auto& out = *triangles_;
  if (sides == 0) {
    out.insert(out.end(), fan_.begin(), fan_.end());
    return;
  }
  // Put-back points lie on the triangle's sides: a fan from a point off those sides has no flat
  // triangle. With one such side the opposite corner is that point, otherwise the centroid.
  const size_t m = fan_.size();
  auto fanFrom = [&](size_t first) {
    const uint32_t apex = fan_[first];
    for (size_t k = 1; k + 1 < m; ++k) {
      out.push_back(fan_[(first + k) % m]);
      out.push_back(fan_[(first + k + 1) % m]);
      out.push_back(apex);
    }
  };
  auto position = [&](size_t k) { return std::find(fan_.begin(), fan_.end(), nodes_[t[k]].point) - fan_.begin(); };
  // The put-back points stray from their side by up to the collinear tolerance, either way. In a
  // triangle not much thicker than that the centroid can lie beyond such a point, outside the
  // region, where no flip can take it out again. There the fan is made from a corner, flat as it
  // may be, and left to the flips, which only need the loop points.
  const Node &n0 = nodes_[t[0]], &n1 = nodes_[t[1]], &n2 = nodes_[t[2]];
  const double twice = Orient(n0.x, n0.y, n1.x, n1.y, n2.x, n2.y);
  const double l0 = (n2.x - n1.x) * (n2.x - n1.x) + (n2.y - n1.y) * (n2.y - n1.y);
  const double l1 = (n0.x - n2.x) * (n0.x - n2.x) + (n0.y - n2.y) * (n0.y - n2.y);
  const double l2 = (n1.x - n0.x) * (n1.x - n0.x) + (n1.y - n0.y) * (n1.y - n0.y);
  const double thin = 4.0 * collinear_;
  if (!(twice > 0.0) || twice * twice <= thin * thin * std::max({l0, l1, l2})) {
    // The corner between the other two (opposite the longest side) is closest to their line.
    const size_t corner = l0 >= l1 && l0 >= l2 ? 0 : (l1 >= l2 ? 1 : 2);
    fanFrom(static_cast<size_t>(position(corner)));
    return;
  }
  auto turnsLeft = [&](uint32_t a, uint32_t b, uint32_t c) {
    const glm::dvec2 &p = points_[a], &q = points_[b], &r = points_[c];
    return Orient(p.x * mirror_, p.y, q.x * mirror_, q.y, r.x * mirror_, r.y) > 0.0;
  };
  if (sides == 1) {
    // The corner after the side with put-back points comes last.
    size_t first = 0;
    for (int e = 0; e < 3; ++e) {
      if (carries(e)) {
        first = static_cast<size_t>(position((e + 2) % 3));
        break;
      }
    }
    // The put-back points may stray from the side by the collinear tolerance; on a thin triangle
    // that can tip a fan triangle over, and then the centroid serves better.
    bool upright = true;
    for (size_t k = 1; k + 1 < m && upright; ++k) {
      upright = turnsLeft(fan_[(first + k) % m], fan_[(first + k + 1) % m], fan_[first]);
    }
    if (upright) {
      fanFrom(first);
      return;
    }
  }
  const auto apex = static_cast<uint32_t>(points_.size() + centroids_->size());
  centroids_->push_back({nodes_[t[0]].point, nodes_[t[1]].point, nodes_[t[2]].point});
  for (size_t k = 0; k < m; ++k) {
    out.push_back(fan_[k]);
    out.push_back(fan_[(k + 1) % m]);
    out.push_back(apex);
  }
}

// Triangulates ring_ (one y-monotone piece, in ring order) with the usual stack walk down both chains.
void CapTriangulator::TriangulateMonotone() {
  const size_t k = ring_.size();
  if (k < 3) return;
  size_t top = 0, bottom = 0;
  for (size_t i = 0; i < k; ++i) {
    ringPos_[ring_[i]] = static_cast<int32_t>(i);
    if (Above(ring_[i], ring_[top])) top = i;
    if (Above(ring_[bottom], ring_[i])) bottom = i;
  }
  if (k == 3) {
    Emit(ring_[0], ring_[1], ring_[2]);
    return;
  }
  // Ring order runs down the left chain and up the right one.
  left_.clear();
  right_.clear();
  for (size_t i = (top + 1) % k; i != bottom; i = (i + 1) % k) left_.push_back(ring_[i]);
  for (size_t i = (top + k - 1) % k; i != bottom; i = (i + k - 1) % k) right_.push_back(ring_[i]);
  sorted_.clear();
  sorted_.push_back(ring_[top]);
  side_[ring_[top]] = 2;
  size_t l = 0, r = 0;
  while (l < left_.size() || r < right_.size()) {
    const bool takeLeft = r == right_.size() || (l < left_.size() && Above(left_[l], right_[r]));
    const int32_t node = takeLeft ? left_[l++] : right_[r++];
    side_[node] = takeLeft ? 0 : 1;
    sorted_.push_back(node);
  }
  sorted_.push_back(ring_[bottom]);
  side_[ring_[bottom]] = 2;

  // A diagonal from u back to the stack is taken where the corner it cuts off is convex; a flat or
  // reflex corner stays on the stack until the other chain fans it off.
  // However thin the triangle, a convex corner is cut off at once: left on the stack it would break
  // the stack's reflex chain, and the other chain's fan over it would then fold over the piece's
  // border. Thin triangles are flipped away at the end (FlipThinTriangles).
  auto cuts = [&](int32_t u, int32_t popped, int32_t next) {
    const Node &a = nodes_[next], &b = nodes_[popped], &c = nodes_[u];
    const double o = Orient(a.x, a.y, b.x, b.y, c.x, c.y);
    return side_[u] == 1 ? o < 0.0 : o > 0.0;
  };
  stack_.clear();
  stack_.push_back(sorted_[0]);
  stack_.push_back(sorted_[1]);
  for (size_t j = 2; j + 1 < k; ++j) {
    const int32_t u = sorted_[j];
    if (side_[u] != side_[stack_.back()]) {
      while (stack_.size() > 1) {
        const int32_t s = stack_.back();
        stack_.pop_back();
        Emit(u, s, stack_.back());
      }
      stack_.clear();
      stack_.push_back(sorted_[j - 1]);
      stack_.push_back(u);
    } else {
      int32_t popped = stack_.back();
      stack_.pop_back();
      while (!stack_.empty() && cuts(u, popped, stack_.back())) {
        Emit(u, popped, stack_.back());
        popped = stack_.back();
        stack_.pop_back();
      }
      stack_.push_back(popped);
      stack_.push_back(u);
    }
  }
  // The bottom vertex closes the piece with a fan over what is left on the stack. Where the stack's
  // chain runs straight on from the bottom vertex (collinear points next to it), that part of the fan
  // would be flat: those points are fanned from the nearest stack vertex off their line instead.
  const int32_t last = sorted_[k - 1];
  const size_t count = stack_.size() - 1;  // fan triangles (last, s[i], s[i + 1])
  auto flat = [&](size_t i) {
    const Node &a = nodes_[last], &b = nodes_[stack_[i]], &c = nodes_[stack_[i + 1]];
    const double o = Orient(a.x, a.y, b.x, b.y, c.x, c.y);
    const double longest = std::max({(b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y),
                                      (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y),
                                      (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y)});
    return o * o <= tolerance_ * tolerance_ * longest;
  };
  size_t low = 0, high = 0;
  while (low < count && flat(low)) ++low;
  while (high < count - low && flat(count - 1 - high)) ++high;
  const auto s = [&](size_t i) { return stack_[i]; };
  if (low + high >= count || (low == 0 && high == 0)) {
    for (size_t i = 0; i < count; ++i) Emit(last, s(i), s(i + 1));
  } else if (low + high + 1 == count) {
    // One proper triangle (last, s[low], s[low + 1]) with straight runs on both sides of `last`.
    for (size_t j = low + 1; j < count; ++j) Emit(s(low), s(j), s(j + 1));
    Emit(s(count), last, s(0));
    for (size_t i = 0; i < low; ++i) Emit(s(count), s(i), s(i + 1));
  } else {
    const size_t begin = low > 0 ? low + 1 : 0, end = high > 0 ? count - high - 1 : count;
    for (size_t i = begin; i < end; ++i) Emit(last, s(i), s(i + 1));
    if (low > 0) {
      const int32_t apex = s(low + 1);
      Emit(apex, last, s(0));
      for (size_t i = 0; i < low; ++i) Emit(apex, s(i), s(i + 1));
    }
    if (high > 0) {
      const int32_t apex = s(count - high - 1);
      for (size_t j = count - high; j < count; ++j) Emit(apex, s(j), s(j + 1));
      Emit(apex, s(count), last);
    }
  }
}

void CapTriangulator::Triangulate(std::span<const glm::dvec2> points, std::span<const uint32_t> loopStarts,
                                  double collinearTolerance, double flatTolerance,
                                  std::vector<uint32_t>& triangles,
                                  std::vector<Centroid>& centroids) {
  points_ = points;
  tolerance_ = flatTolerance;
  collinear_ = collinearTolerance;
  const size_t firstTriangle = triangles.size();
  triangles_ = &triangles;
  centroids_ = &centroids;
  centroids.clear();
  nodes_.clear();
  runBegin_.clear();
  runEnd_.clear();
  run_.clear();
  if (loopStarts.size() < 2) return;

  // Loop nodes, without the points that lie on the line between their neighbours. Each loop is
  // walked from a point that is a true corner.
  double area = 0.0;
  auto addNode = [&](uint32_t point) {
    Node node;
    node.x = points[point].x;
    node.y = points[point].y;
    node.point = point;
    node.orig = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(node);
    runBegin_.push_back(static_cast<uint32_t>(run_.size()));
    runEnd_.push_back(static_cast<uint32_t>(run_.size()));
  };
  for (size_t l = 0; l + 1 < loopStarts.size(); ++l) {
    for (uint32_t i = loopStarts[l]; i < loopStarts[l + 1]; ++i) {
      const glm::dvec2 &p = points[i], &q = points[i + 1 < loopStarts[l + 1] ? i + 1 : loopStarts[l]];
      area += p.x * q.y - q.x * p.y;
    }
  }
  // Mirroring turns clockwise loops counter-clockwise without changing their order.
  mirror_ = area < 0.0 ? -1.0 : 1.0;
  // One sort serves twice: in sweep order (top down, then left to right, then by number), points
  // at the same place come together, and the sweep takes its events from it.
  order_.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) order_[i] = static_cast<int32_t>(i);
  std::sort(order_.begin(), order_.end(), [&](int32_t a, int32_t b) {
    const glm::dvec2 &p = points[a], &q = points[b];
    if (p.y != q.y) return p.y > q.y;
    if (p.x != q.x) return p.x * mirror_ < q.x * mirror_;
    return a < b;
  });
  // Where loops touch they share a point; it must stay a corner of both, even when it lies on a
  // straight run of one of them.
  pinned_.assign(points.size(), 0);
  for (size_t i = 1; i < order_.size(); ++i) {
    if (points[order_[i]] == points[order_[i - 1]]) pinned_[order_[i]] = pinned_[order_[i - 1]] = 1;
  }
  for (size_t l = 0; l + 1 < loopStarts.size(); ++l) {
    const uint32_t b = loopStarts[l], e = loopStarts[l + 1];
    if (e < b + 3) continue;
    const uint32_t count = e - b;
    // The point farthest from the first is a corner of the loop's convex hull, also where rounding
    // bends a straight run (the lowest point may then lie inside a run).
    uint32_t corner = b;
    double farthest = -1.0;
    for (uint32_t i = b; i < e; ++i) {
      const glm::dvec2 &p = points[i], d = p - points[b];
      if (d.x * d.x + d.y * d.y > farthest) {
        farthest = d.x * d.x + d.y * d.y;
        corner = i;
      }
    }
    const size_t firstNode = nodes_.size(), firstRun = run_.size();
    addNode(corner);
    uint32_t kept = corner;
    for (uint32_t step = 1; step < count; ++step) {
      const uint32_t i = b + (corner - b + step) % count;
      const uint32_t next = b + (corner - b + step + 1) % count;
      if (!pinned_[i] && OnSegment(points[kept], points[i], points[next], collinearTolerance)) {
        run_.push_back(i);
        ++runEnd_.back();
      } else {
        addNode(i);
        kept = i;
      }
    }
    if (nodes_.size() - firstNode < 3) {  // no area at this tolerance: keep every point
      nodes_.resize(firstNode);
      runBegin_.resize(firstNode);
      runEnd_.resize(firstNode);
      run_.resize(firstRun);
      for (uint32_t step = 0; step < count; ++step) addNode(b + (corner - b + step) % count);
    }
    const auto first = static_cast<int32_t>(firstNode), end = static_cast<int32_t>(nodes_.size());
    for (int32_t i = first; i < end; ++i) {
      nodes_[i].prev = i == first ? end - 1 : i - 1;
      nodes_[i].next = i + 1 == end ? first : i + 1;
    }
  }
  loopNodes_ = static_cast<int32_t>(nodes_.size());
  if (loopNodes_ < 3) return;
  for (Node& node : nodes_) node.x *= mirror_;
  pointNode_.assign(points.size(), -1);
  for (int32_t i = 0; i < loopNodes_; ++i) pointNode_[nodes_[i].point] = i;
  size_t events = 0;
  for (int32_t point : order_) {
    if (pointNode_[point] >= 0) order_[events++] = pointNode_[point];
  }
  order_.resize(events);
  origNext_.resize(nodes_.size());
  for (int32_t i = 0; i < loopNodes_; ++i) origNext_[i] = nodes_[i].next;

  Sweep();

  const size_t total = nodes_.size();
  visited_.assign(total, 0);
  ringPos_.resize(total);
  side_.resize(total);
  for (size_t start = 0; start < total; ++start) {
    if (visited_[start]) continue;
    ring_.clear();
    auto n = static_cast<int32_t>(start);
    while (!visited_[n] && ring_.size() < total) {
      visited_[n] = 1;
      ring_.push_back(n);
      n = nodes_[n].next;
    }
    TriangulateMonotone();
  }
  FlipThinTriangles(firstTriangle);
}

glm::dvec2 CapTriangulator::At(uint32_t index) const {
  const glm::dvec2 p = index < points_.size()
                           ? points_[index]
                           : (points_[(*centroids_)[index - points_.size()].a] +
                              points_[(*centroids_)[index - points_.size()].b] +
                              points_[(*centroids_)[index - points_.size()].c]) / 3.0;
  return {p.x * mirror_, p.y};  // counter-clockwise like the loops
}

// The sweep can leave triangles no thicker than the collinear tolerance -- flat at the points'
// rounding -- where the section turns within about the flat tolerance (a plane passing just beyond
// the on-plane distance from a vertex clips a corner of the section or bends it around the
// vertex), where a corner of a piece is convex by a hair, and where a side's put-back points are
// fanned from a point close to that side's line (the only point a triangle may have when its other
// sides are a short edge and a diagonal). Around such triangles the diagonals are flipped towards
// the Delaunay triangulation of the points, with the loop edges kept (Lawson's flips): it has the
// largest smallest angle there is, so it fans every short loop edge from a point well off its line
// where there is one. A flip is made only where both new triangles are wound like the loops (so
// the triangles still cover the region exactly once) and neither is flat; where loops touch (triangles with two corners
// at one place) nothing is flipped. Costs one look at each triangle when none is flat.
void CapTriangulator::FlipThinTriangles(size_t first) {
  std::vector<uint32_t>& tri = *triangles_;
  const size_t count = (tri.size() - first) / 3;
  auto corner = [&](size_t t, size_t e) -> uint32_t& { return tri[first + 3 * t + e % 3]; };
  // Thinner than `limit`: twice the area over the longest side.
  auto thinnerThan = [&](size_t t, double limit) {
    const glm::dvec2 a = At(corner(t, 0)), b = At(corner(t, 1)), c = At(corner(t, 2));
    const double twice = Orient(a.x, a.y, b.x, b.y, c.x, c.y);
    const glm::dvec2 d0 = b - a, d1 = c - b, d2 = a - c;
    const double longest = std::max({glm::dot(d0, d0), glm::dot(d1, d1), glm::dot(d2, d2)});
    return twice * twice <= limit * limit * longest;
  };
  auto joint = [&](size_t t) {
    const glm::dvec2 a = At(corner(t, 0)), b = At(corner(t, 1)), c = At(corner(t, 2));
    return a == b || b == c || a == c;
  };
  // The flips stay near the flat triangles: among the triangles within two steps of their corners
  // (a fan over a straight run shares its apex, so all of it is there). Each step is one look at
  // every triangle's corners.
  const size_t vertices = points_.size() + centroids_->size();
  nearCorner_.assign(vertices, 0);
  bool flat = false;
  for (size_t t = 0; t < count; ++t) {
    if (thinnerThan(t, collinear_) && !joint(t)) {
      flat = true;
      for (size_t e = 0; e < 3; ++e) nearCorner_[corner(t, e)] = 1;
    }
  }
  if (!flat) return;
  near_.clear();
  for (int step = 0; step < 2; ++step) {
    near_.clear();
    for (size_t t = 0; t < count; ++t) {
      if (nearCorner_[corner(t, 0)] || nearCorner_[corner(t, 1)] || nearCorner_[corner(t, 2)]) {
        near_.push_back(static_cast<int32_t>(t));
      }
    }
    if (step == 0) {
      for (int32_t t : near_) {
        for (size_t e = 0; e < 3; ++e) nearCorner_[corner(t, e)] = 1;
      }
    }
  }

  // Half-edge h = 3t + e runs from corner e of triangle t to corner e + 1; twin_[h] is the one that
  // walks it the other way among the near triangles, or -1 (a loop edge, or the edge of the near
  // triangles, neither of which is flipped).
  halfEdges_.clear();
  for (int32_t t : near_) {
    if (joint(t)) continue;
    for (size_t e = 0; e < 3; ++e) {
      const uint64_t a = corner(t, e), b = corner(t, e + 1);
      halfEdges_.push_back({(std::min(a, b) << 32) | std::max(a, b), static_cast<int32_t>(3 * t + e)});
    }
  }
  std::sort(halfEdges_.begin(), halfEdges_.end());
  twin_.assign(3 * count, -1);
  for (size_t i = 0; i + 1 < halfEdges_.size(); ++i) {
    if (halfEdges_[i].first != halfEdges_[i + 1].first) continue;
    // Exactly two, walking it opposite ways; anything else (crossing input) is left alone.
    if ((i > 0 && halfEdges_[i - 1].first == halfEdges_[i].first) ||
        (i + 2 < halfEdges_.size() && halfEdges_[i + 2].first == halfEdges_[i].first)) {
      continue;
    }
    const int32_t h = halfEdges_[i].second, g = halfEdges_[i + 1].second;
    if (corner(h / 3, h % 3) == corner(g / 3, g % 3)) continue;
    twin_[h] = g;
    twin_[g] = h;
  }

  // The flips start from the flat triangles and the thin ones around them (thinner than the flat
  // tolerance, reached through thin triangles): a fan that leaves a flat triangle is mostly undone
  // from its thin neighbours. Thin triangles elsewhere are left as they are.
  auto thin = [&](size_t t) { return thinnerThan(t, tolerance_); };
  region_.assign(count, 0);
  pending_.clear();
  stack_.clear();
  for (int32_t t : near_) {
    if (thinnerThan(t, collinear_) && !joint(t)) {
      region_[t] = 1;
      stack_.push_back(t);
    }
  }
  while (!stack_.empty()) {
    const int32_t t = stack_.back();
    stack_.pop_back();
    for (int32_t e = 0; e < 3; ++e) {
      pending_.push_back(3 * t + e);
      const int32_t g = twin_[3 * t + e];
      if (g >= 0 && !region_[g / 3] && thin(static_cast<size_t>(g / 3))) {
        region_[g / 3] = 1;
        stack_.push_back(g / 3);
      }
    }
  }

  // Flips where `measure` of the worse of the two triangles gets larger. Each flip raises the
  // sorted list of measures, so the flips end; the budget bounds them also under rounding.
  auto flip = [&](auto measure) {
    size_t budget = 8 * count + 64;
    while (!pending_.empty() && budget > 0) {
      const int32_t h = pending_.back();
      pending_.pop_back();
      const int32_t g = twin_[h];
      if (g < 0) continue;
      // (x, y, p) and (y, x, q) become (x, q, p) and (q, y, p).
      const int32_t t = h / 3, e = h % 3, u = g / 3, f = g % 3;
      const uint32_t x = corner(t, e), y = corner(t, e + 1), p = corner(t, e + 2), q = corner(u, f + 2);
      const glm::dvec2 a = At(x), b = At(y), c = At(p), d = At(q);
      // Both new triangles wound like the loops and not flat at the points' rounding.
      if (!(SmallestHeight(a, d, c) > collinear_) || !(SmallestHeight(d, b, c) > collinear_)) continue;
      if (!(std::min(measure(a, d, c), measure(d, b, c)) > std::min(measure(a, b, c), measure(b, a, d)))) continue;
      --budget;
      region_[t] = region_[u] = 1;
      const int32_t xq = twin_[3 * u + (f + 1) % 3], qy = twin_[3 * u + (f + 2) % 3];
      const int32_t yp = twin_[3 * t + (e + 1) % 3], px = twin_[3 * t + (e + 2) % 3];
      corner(t, 0) = x;
      corner(t, 1) = q;
      corner(t, 2) = p;
      corner(u, 0) = q;
      corner(u, 1) = y;
      corner(u, 2) = p;
      auto link = [&](int32_t from, int32_t to) {
        twin_[from] = to;
        if (to >= 0) twin_[to] = from;
      };
      link(3 * t + 0, xq);
      link(3 * t + 1, 3 * u + 2);  // q -> p and p -> q
      link(3 * t + 2, px);
      link(3 * u + 0, qy);
      link(3 * u + 1, yp);
      // The quadrilateral's sides may now be worth flipping.
      pending_.insert(pending_.end(), {3 * t + 0, 3 * t + 2, 3 * u + 0, 3 * u + 1});
    }
  };
  // First towards Delaunay: the largest smallest angle, asked directly rather than by the in-circle
  // determinant, which rounding turns round for points almost on one line. It frees short loop
  // edges from fans whose point lies close to their line, which no single flip that keeps the
  // thinnest triangle from getting thinner can do.
  flip(SmallestAngle);
  // Delaunay still keeps a flat triangle where a loop point is off the line of its neighbours by a
  // hair and any other point is far: the angles around it are all small. There the thinnest
  // triangle's height is what the flips raise.
  pending_.clear();
  for (int32_t t : near_) {
    if (region_[t] && thin(t) && twin_[3 * t] + twin_[3 * t + 1] + twin_[3 * t + 2] > -3) {
      for (int32_t e = 0; e < 3; ++e) pending_.push_back(static_cast<int32_t>(3 * t) + e);
    }
  }
  flip(SmallestHeight);
}

}  // namespace velmora::engine
