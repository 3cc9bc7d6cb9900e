/*
 * Builds closed solids from hand-listed corners and judges the two hulls a plane cut makes of such
 * a solid. The prism builders hand an outline, its wall loops and its end triangles to one shared
 * routine, and the walls and the split cube are laid down quad by quad. The cut check runs from
 * validity through closedness and sides of the plane to the volume sum, and stops at the first
 * fault, which it returns as text. Distances are measured in double against a tolerance derived
 * from the mesh's size and coordinates.
 */
#include "tests/engine/packages/mesh_slicer/cut_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace velmora::engine::testing {
namespace {

// Appends the quad a-b-c-d (wound outwards) with its own vertices.
void AddQuad(Mesh& m, size_t slot, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  // The first three corners alone set the normal, so they must not lie on one line; the fourth is
  // taken to be in their plane.
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  // Read before the insert, so that base is the index of corner a.
  const auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m.submeshes[slot].insert(m.submeshes[slot].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A prism along z from z = -0.5 to 0.5: walls along each loop of `outline` (counter-clockwise
// outlines, clockwise holes) and two end faces from `ends` (counter-clockwise triangles).
Mesh MakePrism(const std::vector<glm::vec2>& outline, const std::vector<std::vector<uint32_t>>& loops,
               const std::vector<uint32_t>& ends) {
  Mesh m;
  m.submeshes.resize(1);
  for (const auto& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const glm::vec2 p = outline[loop[i]], q = outline[loop[(i + 1) % loop.size()]];
      // Going from p to q and then up in z makes the wall face right of the walking direction: the
      // step (1, 0) gives the normal (0, -1). That is outwards on a counter-clockwise outline and
      // into the hole on a clockwise loop.
      AddQuad(m, 0, {p, -0.5f}, {q, -0.5f}, {q, 0.5f}, {p, 0.5f});
    }
  }
  for (float z : {-0.5f, 0.5f}) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    for (const glm::vec2& p : outline) {
      m.positions.push_back({p, z});
      m.normals.push_back({0, 0, z > 0 ? 1 : -1});
      m.uvs.push_back(p);
    }
    for (size_t t = 0; t + 2 < ends.size(); t += 3) {
      const uint32_t a = base + ends[t], b = base + ends[t + 1], c = base + ends[t + 2];
      // The triangles come counter-clockwise as seen from +z, which suits the face at 0.5; at -0.5
      // two corners are swapped so that it faces -z.
      m.submeshes[0].insert(m.submeshes[0].end(), {a, z > 0 ? b : c, z > 0 ? c : b});
    }
  }
  return m;
}

// Signed distance, positive on the side the normal points to. The normal may have any length but
// zero: point y = 1, normal (0, 2, 0) and p at y = 3 give 2, not 4.
double Distance(const glm::vec3& p, const SlicePlane& plane) {
  const glm::dvec3 n = glm::normalize(glm::dvec3(plane.normal));
  return glm::dot(glm::dvec3(p) - glm::dvec3(plane.point), n);
}

// The slicer's own "on the plane" distance for this mesh.
double Tolerance(const Mesh& source) {
  const glm::vec3 size = source.ComputeBounds().Size();
  double largest = 0;
  for (const glm::vec3& p : source.positions) {
    largest = std::max({largest, double(std::abs(p.x)), double(std::abs(p.y)), double(std::abs(p.z))});
  }
  // The second term takes over when a mesh lies far from the origin, where floats are coarser:
  // coordinates up to 1000 give about 0.00095, however small the mesh is.
  return std::max(MeshSlicer::kOnPlane * std::max({size.x, size.y, size.z}),
                  8.0 * std::numeric_limits<float>::epsilon() * largest);
}

// Both values reach snprintf as doubles, so a format may only use conversions such as %g. Callers
// pass the hull number this way: 0 is upper, 1 is lower.
std::string Fault(const char* format, double a = 0, double b = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// IsWatertight demands that each directed edge occur once. Where the plane touches the solid along a
// reflex edge (a valley whose both faces lie on one side), that side of the solid really is two parts
// touching along the edge, and the edge is walked twice each way; that is the one exception allowed
// here. Returns what else is wrong, or an empty string.
std::string PinchedInPlane(const Mesh& hull, const SlicePlane& plane, double tolerance, bool flatAllowed) {
  const glm::vec3 size = hull.ComputeBounds().Size();
  const double tooThin = kDegenerateHeight * std::max({size.x, size.y, size.z});
  std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> walks;
  // Edges are keyed by position, not index, because faces with their own vertices would otherwise
  // share no edge.
  auto key = [](const glm::vec3& p) { return std::array<float, 3>{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}; };
  for (const auto& list : hull.submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const glm::vec3 corner[3] = {hull.positions[list[t]], hull.positions[list[t + 1]], hull.positions[list[t + 2]]};
      if (!flatAllowed && SmallestHeight(corner[0], corner[1], corner[2]) <= tooThin) return "a flat face";
      for (int e = 0; e < 3; ++e) ++walks[{key(corner[e]), key(corner[(e + 1) % 3])}];
    }
  }
  for (const auto& [edge, count] : walks) {
    const auto reverse = walks.find({edge.second, edge.first});
    // The counts must match in both directions: 2 against 2 goes on to the plane test, 2 against 1
    // fails here.
    if (reverse == walks.end() || reverse->second != count) return "an open or doubled edge";
    if (count > 1) {
      const glm::vec3 a{edge.first[0], edge.first[1], edge.first[2]}, b{edge.second[0], edge.second[1], edge.second[2]};
      // An edge is straight, so two ends near the plane put all of it there.
      if (std::abs(Distance(a, plane)) > tolerance || std::abs(Distance(b, plane)) > tolerance) {
        return "an edge walked twice off the plane";
      }
    }
  }
  return {};
}

}  // namespace

// Each quad brings four vertices, so 3 divisions give 54 quads and 216 vertices. Divisions must be
// at least 1 to get any faces.
Mesh MakeSplitCube(int divisions) {
  Mesh m;
  m.submeshes.resize(2);
  const float h = 0.5f;
  struct Face {
    glm::vec3 a, b, c, d;
    size_t slot;
  };
  const Face faces[] = {
      {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, 0},      // +z
      {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, 0},  // -z
      {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, 0},      // +x
      {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, 0},  // -x
      {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, 1},      // +y
      {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, 1},  // -y
  };
  auto at = [&](const Face& f, int i, int j) {
    const float s = static_cast<float>(i) / divisions, t = static_cast<float>(j) / divisions;
    // Snapped to the grid, so that neighbouring faces put their shared border points on the same bits.
    const float grid = 2.0f * static_cast<float>(divisions);
    // Grid points are multiples of 1 / (2 * divisions). With 3 divisions, i = 1 lies at -1/6:
    // times 6 it rounds to -1, and dividing gives the same float from whichever face it was
    // reached.
    return glm::round((f.a + (f.b - f.a) * s + (f.d - f.a) * t) * grid) / grid;
  };
  for (const Face& f : faces) {
    for (int j = 0; j < divisions; ++j) {
      for (int i = 0; i < divisions; ++i) {
        AddQuad(m, f.slot, at(f, i, j), at(f, i + 1, j), at(f, i + 1, j + 1), at(f, i, j + 1));
      }
    }
  }
  return m;
}

Mesh MakeWeldedCube() {
  Mesh m;
  m.submeshes.resize(1);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 p{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
    m.positions.push_back(p);
    // A corner serves three faces, so its normal points along the diagonal from the centre.
    m.normals.push_back(glm::normalize(p));
  }
  // Corner i has x from bit 0, y from bit 1, z from bit 2; each face wound outwards.
  const uint32_t quads[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7},
                                {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}};
  for (const auto& q : quads) m.submeshes[0].insert(m.submeshes[0].end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  return m;
}

Mesh MakeLPrism() {
  // The ends are a fan from corner 0, which sees every other corner despite the notch. The four
  // triangles have areas 1, 0.5, 0.5 and 1, so the volume is 3.
  return MakePrism({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {{0, 1, 2, 3, 4, 5}},
                   {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
}

Mesh MakeStarPrism() {
  std::vector<glm::vec2> outline;
  std::vector<uint32_t> loop, ends;
  for (uint32_t i = 0; i < 10; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 10.0f;
    const float r = i % 2 == 0 ? 1.0f : 0.4f;
    outline.push_back({r * std::cos(a), r * std::sin(a)});
    loop.push_back(i);
  }
  // The centre is point 10. It is left out of the loop, so it gets no wall and only serves as the
  // hub of the end triangles.
  outline.push_back({0, 0});
  for (uint32_t i = 0; i < 10; ++i) ends.insert(ends.end(), {10, i, (i + 1) % 10});
  return MakePrism(outline, {loop}, ends);
}

Mesh MakeHoledBox() {
  const std::vector<glm::vec2> outline = {{-1, -1},     {1, -1},     {1, 1},     {-1, 1},
                                          {-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}};
  std::vector<uint32_t> ends;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t o0 = i, o1 = (i + 1) % 4, i0 = 4 + i, i1 = 4 + (i + 1) % 4;
    // One outer side and the hole side facing it form a four-cornered strip, cut in two; i = 0
    // gives 0-1-5 and 0-5-4.
    ends.insert(ends.end(), {o0, o1, i1, o0, i1, i0});
  }
  // The hole's corners run backwards here so that its walls face into the hole.
  return MakePrism(outline, {{0, 1, 2, 3}, {4, 7, 6, 5}}, ends);
}

double AreaInPlane(const Mesh& hull, const SlicePlane& plane) {
  // No source is passed in, so the tolerance comes from the hull's own size, with 1% slack for
  // rounding.
  const double tolerance = 1.01 * Tolerance(hull);
  double area = 0;
  for (const auto& list : hull.submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const glm::vec3 &a = hull.positions[list[t]], &b = hull.positions[list[t + 1]],
                      &c = hull.positions[list[t + 2]];
      // All three corners must be near the plane; a face that only touches it with an edge adds
      // nothing.
      if (std::abs(Distance(a, plane)) > tolerance || std::abs(Distance(b, plane)) > tolerance ||
          std::abs(Distance(c, plane)) > tolerance) {
        continue;
      }
      area += 0.5 * glm::length(glm::cross(glm::dvec3(b) - glm::dvec3(a), glm::dvec3(c) - glm::dvec3(a)));
    }
  }
  return area;
}

std::string CheckClosed(const Mesh& source, const SlicePlane& plane, const Mesh& hull, bool flatAllowed) {
  // The second look is taken only when the strict test fails, so flatAllowed has no effect on a
  // hull that IsWatertight accepts.
  return IsWatertight(hull) ? std::string() : PinchedInPlane(hull, plane, Tolerance(source), flatAllowed);
}

std::string CheckCut(const Mesh& source, const SlicePlane& plane, const Mesh& upper, const Mesh& lower) {
  const double tolerance = Tolerance(source);
  const glm::dvec3 n = glm::normalize(glm::dvec3(plane.normal));
  const Mesh* hulls[2] = {&upper, &lower};
  for (int h = 0; h < 2; ++h) {
    const Mesh& hull = *hulls[h];
    const char* name = h == 0 ? "upper" : "lower";
    const double side = h == 0 ? 1.0 : -1.0;
    // Validity comes first because the steps below look up positions by index without checking the
    // range.
    if (!hull.IsValid()) return std::string(name) + " hull is not a valid mesh";
    if (hull.submeshes.size() != source.submeshes.size() + 1) return std::string(name) + " hull: wrong slot count";
    if (const std::string fault = CheckClosed(source, plane, hull); !fault.empty()) {
      return std::string(name) + " hull is not watertight: " + fault;
    }
    for (const glm::vec3& p : hull.positions) {
      // Multiplying by side makes the hull's own half positive: a lower vertex 0.2 below the plane
      // gives -0.2 * -1 = 0.2 and passes.
      const double d = Distance(p, plane) * side;
      if (d < -1.01 * tolerance) return Fault("a vertex lies %g on the wrong side (hull %g)", d, h);
    }
    // Faces in the plane are the hull's border there: they must face out of the hull.
    for (const auto& list : hull.submeshes) {
      for (size_t t = 0; t + 2 < list.size(); t += 3) {
        const glm::vec3 &a = hull.positions[list[t]], &b = hull.positions[list[t + 1]],
                        &c = hull.positions[list[t + 2]];
        if (std::abs(Distance(a, plane)) > tolerance || std::abs(Distance(b, plane)) > tolerance ||
            std::abs(Distance(c, plane)) > tolerance) {
          continue;
        }
        const glm::dvec3 normal = glm::cross(glm::dvec3(b) - glm::dvec3(a), glm::dvec3(c) - glm::dvec3(a));
        // The upper hull lies on the normal's side, so its faces in the plane must point against
        // n, and the lower hull's along it. Either way the product is negative; a face without
        // area gives 0 and fails too.
        if (glm::dot(normal, n) * side >= 0.0) {
          return Fault("a face in the plane faces into its hull (hull %g, area %g)", h, 0.5 * glm::length(normal));
        }
      }
    }
  }
  const double volume = SignedVolume(source);
  const double sum = SignedVolume(upper) + SignedVolume(lower);
  // The allowance is relative above a volume of 1 and fixed below it: a volume of 3.36 may be off
  // by 0.0000336, one of 0.5 by 0.00001.
  if (std::abs(sum - volume) > 1e-5 * std::max(1.0, std::abs(volume))) {
    return Fault("the hulls hold %g of a volume of %g", sum, volume);
  }
  return {};
}

}  // namespace velmora::engine::testing
