/*
 * Builds, measures and checks triangle meshes held as parallel vertex arrays with one index list
 * per sub-mesh. The box, cylinder, sphere and torus builders go through shared quad and grid
 * helpers, which append vertices first and then indices offset by the vertex count at entry.
 * Corners that need different normals or uvs are separate vertices at one position, so the
 * closedness test matches points by their bits, not by index. That makes exact repetition of
 * coordinates at seams, poles and rims a rule for the builders. The measuring functions index
 * positions unchecked, and only the closedness test validates the mesh first.
 */
#include "engine/mesh/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace velmora::engine {

uint64_t MeshId::Next() {
  // Pre-increment makes 1 the first identity, and the atomic keeps identities distinct when meshes
  // are created on several threads.
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

size_t Mesh::TriangleCount() const {
  size_t count = 0;
  for (const auto& list : submeshes) count += list.size() / 3;
  return count;
}

void Mesh::Clear() {
  // The contents are about to change, so anything cached under the old identity must stop
  // matching.
  id.Renew();
  positions.clear();
  normals.clear();
  uvs.clear();
  for (auto& list : submeshes) list.clear();
}

Bounds Mesh::ComputeBounds() const {
  if (positions.empty()) return {};
  // Seeding with the first position matters: starting from the default zero box would pull the
  // origin into the bounds of a mesh that lies away from it.
  Bounds b{positions[0], positions[0]};
  for (const auto& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

// Sums each triangle's unnormalised cross product into its three corners, then normalises the
// sums. Smoothing follows indices, so vertices that share a position but not an index keep a hard
// edge between them. Every index must be in range.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  for (const auto& list : submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const glm::vec3& a = positions[list[t]];
      const glm::vec3& b = positions[list[t + 1]];
      const glm::vec3& c = positions[list[t + 2]];
      glm::vec3 n = glm::cross(b - a, c - a);  // length is twice the area: area weighting for free
      normals[list[t]] += n;
      normals[list[t + 1]] += n;
      normals[list[t + 2]] += n;
    }
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    // A vertex used by no triangle, or whose contributions cancel out, has a zero sum; it gets
    // straight up instead of the NaN a division by zero would give.
    n = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
}

bool Mesh::IsValid() const {
  if (!normals.empty() && normals.size() != positions.size()) return false;
  if (!uvs.empty() && uvs.size() != positions.size()) return false;
  for (const auto& list : submeshes) {
    if (list.size() % 3 != 0) return false;
    for (uint32_t i : list) {
      if (i >= positions.size()) return false;
    }
  }
  return true;
}

// Adds up the signed tetrahedra spanned by the origin and each triangle; a · (b × c) is six times
// one such volume. For the corner tetrahedron with unit legs along the axes, the three faces
// through the origin add 0 and the slanted one adds 1, giving 1/6. Parts outside the surface
// cancel, so the origin need not lie inside.
double SignedVolume(const Mesh& mesh) {
  double volume = 0.0;
  for (const auto& list : mesh.submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      // Widened to double before multiplying, so the products and the running sum do not lose
      // small triangles to float rounding.
      glm::dvec3 a = mesh.positions[list[t]];
      glm::dvec3 b = mesh.positions[list[t + 1]];
      glm::dvec3 c = mesh.positions[list[t + 2]];
      volume += glm::dot(a, glm::cross(b, c));
    }
  }
  return volume / 6.0;
}

namespace {

// Positions compared bit for bit: the slicer computes shared points identically on both sides.
using PositionKey = std::tuple<uint32_t, uint32_t, uint32_t>;

// The key's order is that of the raw bits, not of the coordinates. That is enough for sorting and
// equality, the two uses made of it.
PositionKey KeyOf(const glm::vec3& p) {
  uint32_t x, y, z;
  // +0.0f normalises -0.0 so that the two zeros compare equal.
  float px = p.x + 0.0f, py = p.y + 0.0f, pz = p.z + 0.0f;
  std::memcpy(&x, &px, 4);
  std::memcpy(&y, &py, 4);
  std::memcpy(&z, &pz, 4);
  return {x, y, z};
}

}  // namespace

// Twice the area divided by a side is the height on that side, so the longest side gives the
// smallest height. A 3-4-5 triangle has a cross product of length 12, hence 12 / 5 = 2.4.
double SmallestHeight(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::dvec3 pa = a, pb = b, pc = c;
  const double longest = std::sqrt(std::max({glm::dot(pb - pa, pb - pa), glm::dot(pc - pb, pc - pb),
                                              glm::dot(pa - pc, pa - pc)}));
  if (longest == 0.0) return 0.0;
  return glm::length(glm::cross(pb - pa, pc - pa)) / longest;
}

bool IsWatertight(const Mesh& mesh) {
  // Must come first: the loops below use the indices without range checks.
  if (!mesh.IsValid()) return false;
  const Bounds bounds = mesh.ComputeBounds();
  const glm::vec3 size = bounds.Size();
  // The limit scales with the mesh: a box whose longest side is 10 m rejects heights up to 1e-7 m.
  const double tooThin = kDegenerateHeight * std::max({size.x, size.y, size.z});
  std::vector<std::pair<PositionKey, PositionKey>> edges;
  edges.reserve(mesh.TriangleCount() * 3);
  for (const auto& list : mesh.submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const glm::vec3& a = mesh.positions[list[t]];
      const glm::vec3& b = mesh.positions[list[t + 1]];
      const glm::vec3& c = mesh.positions[list[t + 2]];
      const PositionKey k[3] = {KeyOf(a), KeyOf(b), KeyOf(c)};
      if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) return false;
      if (SmallestHeight(a, b, c) <= tooThin) return false;
      // Each triangle adds its edges in walking order, k0-k1, k1-k2 and k2-k0, so a neighbour with
      // matching winding adds the shared edge reversed.
      for (int e = 0; e < 3; ++e) edges.emplace_back(k[e], k[(e + 1) % 3]);
    }
  }
  // Sorting puts equal edges side by side for the duplicate test and is also what the binary
  // search below relies on.
  std::sort(edges.begin(), edges.end());
  // Two triangles walking the same edge the same way: a fold or a doubled face.
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return false;
  // Duplicates are already excluded, so finding the reverse once proves that it occurs exactly
  // once. An edge without its reverse borders a hole or a neighbour wound the other way. With no
  // edges the result is true.
  return std::all_of(edges.begin(), edges.end(), [&](const auto& edge) {
    return std::binary_search(edges.begin(), edges.end(), std::make_pair(edge.second, edge.first));
  });
}

namespace {

// Appends a quad a-b-c-d (outward winding as documented in the header) with one normal and
// uv corners (0,0) (1,0) (1,1) (0,1).
void AddQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  // Taken before the insert, so it is the index of corner a. The four vertices are new for each
  // quad, which keeps the shading flat across box edges.
  auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // Splits the quad along a-c. The first sub-mesh list must already exist, which is why the
  // builders resize to 1 beforehand.
  m.submeshes[0].insert(m.submeshes[0].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

// Six separate quads give 24 vertices and 12 triangles, centred on the origin.
Mesh MakeBox(glm::vec3 size) {
  Mesh m;
  m.submeshes.resize(1);
  glm::vec3 h = size * 0.5f;
  // Each face listed so that cross(b - a, c - a) points outwards.
  AddQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z});      // +z
  AddQuad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z});  // -z
  AddQuad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z});      // +x
  AddQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z});  // -x
  AddQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z});      // +y
  AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z});  // -y
  return m;
}

namespace {

// Builds a closed surface from a grid of (columns + 1) x (rows + 1) points where the last column
// repeats the first. Winding is chosen so the surface faces away from `inside`-relative normals
// given by `normalAt`.
template <typename PointFn, typename NormalFn>
void AddGrid(Mesh& m, int columns, int rows, PointFn pointAt, NormalFn normalAt) {
  auto base = static_cast<uint32_t>(m.positions.size());
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      m.positions.push_back(pointAt(c, r));
      m.normals.push_back(normalAt(c, r));
      // The repeated last column has u = 1 where the first has u = 0; sharing those vertices would
      // run the whole texture backwards across the last quad.
      m.uvs.push_back({static_cast<float>(c) / columns, static_cast<float>(r) / rows});
    }
  }
  // Rows are stored one after another with columns + 1 points each: with 4 columns, point (1, 2)
  // is base + 2 * 5 + 1 = base + 11.
  auto index = [&](int c, int r) { return base + static_cast<uint32_t>(r * (columns + 1) + c); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      uint32_t i00 = index(c, r), i10 = index(c + 1, r), i11 = index(c + 1, r + 1),
               i01 = index(c, r + 1);
      // Diagonal cross product: the quad's winding normal, non-zero even when one edge has collapsed
      // to a point (sphere poles).
      glm::vec3 n = glm::cross(m.positions[i11] - m.positions[i00], m.positions[i01] - m.positions[i10]);
      // Opposite corners are summed so that the wanted direction is roughly that of the quad's
      // middle.
      glm::vec3 want = normalAt(c, r) + normalAt(c + 1, r + 1);
      uint32_t corners[6] = {i00, i10, i11, i00, i11, i01};
      if (glm::dot(n, want) < 0.0f) {
        // Swapping the last two corners of each triangle reverses both windings and keeps the
        // i00-i11 diagonal.
        std::swap(corners[1], corners[2]);
        std::swap(corners[4], corners[5]);
      }
      // Where a quad edge has collapsed to a point (the poles), one of the two triangles has no area.
      for (int t = 0; t < 6; t += 3) {
        const glm::vec3 &a = m.positions[corners[t]], &b = m.positions[corners[t + 1]],
                        &c = m.positions[corners[t + 2]];
        // Exact comparison works because collapsed points carry identical coordinates. In a
        // sphere's bottom row i00 equals i10, so only the second triangle stays; in the top row
        // only the first does.
        if (a == b || b == c || a == c) continue;
        m.submeshes[0].insert(m.submeshes[0].end(), corners + t, corners + t + 3);
      }
    }
  }
}

}  // namespace

Mesh MakeCylinder(float radius, float height, int segments) {
  Mesh m;
  m.submeshes.resize(1);
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  // The modulo sends the last column back to angle 0. The sine of a float 2π is not exactly 0, so
  // without it the seam would have two slightly different edges and fail the watertight test.
  auto angle = [&](int c) { return 2.0f * std::numbers::pi_v<float> * static_cast<float>(c % segments) / segments; };
  AddGrid(
      m, segments, 1,
      [&](int c, int r) { return glm::vec3(radius * std::cos(angle(c)), r == 0 ? -h : h, radius * std::sin(angle(c))); },
      [&](int c, int) { return glm::vec3(std::cos(angle(c)), 0.0f, std::sin(angle(c))); });
  // Caps as fans around a centre vertex; the rim vertices repeat the side positions exactly.
  for (int side = 0; side < 2; ++side) {
    float y = side == 0 ? -h : h;
    glm::vec3 n(0.0f, side == 0 ? -1.0f : 1.0f, 0.0f);
    // Caps need their own vertices because their normals point along y while the side's point
    // outwards.
    auto centre = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0.0f, y, 0.0f});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int c = 0; c < segments; ++c) {
      float a = angle(c);
      m.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
      m.normals.push_back(n);
      m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int c = 0; c < segments; ++c) {
      // The rim has no repeated vertex, so the fan wraps: with 6 segments the last triangle joins
      // centre + 6 to centre + 1.
      uint32_t a = centre + 1 + c, b = centre + 1 + (c + 1) % segments;
      glm::vec3 tn = glm::cross(m.positions[a] - m.positions[centre], m.positions[b] - m.positions[centre]);
      // Increasing angle turns from +x towards +z, whose cross product points down. The bottom cap
      // therefore keeps the order a, b and the top cap swaps it.
      if (glm::dot(tn, n) >= 0.0f) {
        m.submeshes[0].insert(m.submeshes[0].end(), {centre, a, b});
      } else {
        m.submeshes[0].insert(m.submeshes[0].end(), {centre, b, a});
      }
    }
  }
  return m;
}

Mesh MakeUvSphere(float radius, int segments, int rings) {
  Mesh m;
  m.submeshes.resize(1);
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  const float pi = std::numbers::pi_v<float>;
  auto direction = [&](int c, int r) {
    // Poles are placed exactly so that every pole vertex has the same bits.
    if (r == 0) return glm::vec3(0.0f, -1.0f, 0.0f);
    if (r == rings) return glm::vec3(0.0f, 1.0f, 0.0f);
    // Latitude from -90 to 90 degrees: with 4 rings, rows 1, 2 and 3 lie at -45, 0 and 45.
    float theta = pi * static_cast<float>(r) / rings - pi * 0.5f;
    float phi = 2.0f * pi * static_cast<float>(c % segments) / segments;
    return glm::vec3(std::cos(theta) * std::cos(phi), std::sin(theta), std::cos(theta) * std::sin(phi));
  };
  AddGrid(
      m, segments, rings, [&](int c, int r) { return direction(c, r) * radius; },
      [&](int c, int r) { return direction(c, r); });
  return m;
}

Mesh MakeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  Mesh m;
  m.submeshes.resize(1);
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  const float pi = std::numbers::pi_v<float>;
  // A unit direction in the xz plane, left unscaled because the normal needs it too; the position
  // function multiplies it by the major radius.
  auto centre = [&](int c) {
    float a = 2.0f * pi * static_cast<float>(c % majorSegments) / majorSegments;
    return glm::vec3(std::cos(a), 0.0f, std::sin(a));
  };
  auto normalAt = [&](int c, int r) {
    // Rows wrap as well as columns, so the tube closes on itself with identical bits in both
    // directions.
    float b = 2.0f * pi * static_cast<float>(r % minorSegments) / minorSegments;
    return centre(c) * std::cos(b) + glm::vec3(0.0f, std::sin(b), 0.0f);
  };
  // With radii 2 and 0.5, row 0 lies 2.5 from the axis, and the row half way round the tube lies
  // 1.5 from it.
  AddGrid(
      m, majorSegments, minorSegments,
      [&](int c, int r) { return centre(c) * majorRadius + normalAt(c, r) * minorRadius; }, normalAt);
  return m;
}

}  // namespace velmora::engine
