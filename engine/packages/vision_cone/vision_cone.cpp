/*
 * Builds a flat fan mesh from the cone's fields and hands it to the object's MeshFilter, and tests
 * world points against the same angle and range. Awake, the setters and LateUpdate all go through
 * Rebuild, which records the values it used so that LateUpdate can detect direct writes to the
 * fields. Contains reads the current fields and needs no mesh.
 */
#include "engine/packages/vision_cone/vision_cone.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/register_types.h"
#include "engine/render/mesh_filter.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void VisionCone::Reflect(platform::TypeBuilder<VisionCone>& type) {
  type.Base<Behaviour>()
      .Field("angle", &VisionCone::angle)
      .Field("range", &VisionCone::range)
      .Field("segments", &VisionCone::segments)
      .Field("height", &VisionCone::height)
      .Method("SetAngle", &VisionCone::SetAngle)
      .Method("SetRange", &VisionCone::SetRange);
}

void RegisterVisionConeTypes(platform::TypeRegistry& registry) {
  // The engine types go first because VisionCone is declared with Behaviour as its base.
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.vision_cone");
  if (!assembly) return;
  assembly->Type<VisionCone>("VisionCone");
}

// Vertex 0 is the apex and rim point i is vertex i + 1. An opening of 45 degrees at 8 segments per
// 90 gives 4 triangles, 5 rim points from -22.5 to 22.5 degrees, and 12 indices. A zero opening or
// radius returns a mesh with one empty submesh.
Mesh VisionCone::BuildMesh(float angleDegrees, float range, int segmentsPer90, float height) {
  const float opening = std::clamp(angleDegrees, 0.0f, 360.0f);
  const float radius = std::max(range, 0.0f);
  Mesh mesh;
  mesh.submeshes.resize(1);
  if (opening <= 0.0f || radius <= 0.0f) return mesh;
  const int count =
      std::max(1, static_cast<int>(std::ceil(opening / 90.0f * std::max(segmentsPer90, 1))));
  mesh.positions.reserve(count + 2);
  mesh.positions.push_back({0.0f, height, 0.0f});
  mesh.normals.push_back(axis::up);
  mesh.uvs.push_back({0.5f, 0.0f});
  const float start = -opening * 0.5f;
  // Inclusive, since a fan of `count` triangles needs count + 1 rim points. At 360 degrees the
  // first and last share a place but keep their own u, 0 and 1.
  for (int i = 0; i <= count; ++i) {
    const float a =
        glm::radians(start + opening * static_cast<float>(i) / static_cast<float>(count));
    // Angle 0 is forward (+z); positive angles turn towards +x, as a rotation about +y does.
    mesh.positions.push_back({std::sin(a) * radius, height, std::cos(a) * radius});
    mesh.normals.push_back(axis::up);
    mesh.uvs.push_back({static_cast<float>(i) / static_cast<float>(count), 1.0f});
  }
  auto& tris = mesh.submeshes[0];
  tris.reserve(count * 3);
  for (int i = 0; i < count; ++i) {
    // Clockwise seen from above (+y) in the left-handed frame: apex, left rim point, right rim
    // point.
    tris.push_back(0);
    tris.push_back(static_cast<uint32_t>(i + 1));
    tris.push_back(static_cast<uint32_t>(i + 2));
  }
  return mesh;
}

void VisionCone::SetAngle(float degrees) {
  angle = std::clamp(degrees, 0.0f, 360.0f);
  Rebuild();
}

void VisionCone::SetRange(float metres) {
  range = std::max(metres, 0.0f);
  Rebuild();
}

// Heights are dropped, so a point far above or below the cone still counts when its ground
// position is inside.
bool VisionCone::Contains(Vector3 worldPoint) const {
  const Transform& t = transform();
  Vector3 d = worldPoint - t.position();
  d.y = 0.0f;
  const float distance = glm::length(d);
  if (distance > range) return false;
  // Too close to have a usable direction, so the point is inside unless the cone is shut.
  if (distance <= 1e-6f) return angle > 0.0f;
  Vector3 forward = t.forward();
  forward.y = 0.0f;
  // The comparison is strict, so a point exactly behind, at 180 degrees, would fail even for a
  // full circle; the second test lets it in.
  return Angle(forward, d) < std::clamp(angle, 0.0f, 360.0f) * 0.5f ||
         std::clamp(angle, 0.0f, 360.0f) >= 360.0f;
}

void VisionCone::Awake() {
  Rebuild();
}

void VisionCone::LateUpdate() {
  // Content and gameplay may write the fields directly: pick that up once per frame.
  if (angle != builtAngle_ || range != builtRange_ || segments != builtSegments_ ||
      height != builtHeight_) {
    Rebuild();
  }
}

void VisionCone::Rebuild() {
  // Clamped in the field itself before it is recorded below. If 400 stayed in `angle` while 360
  // was recorded, LateUpdate would rebuild every frame.
  angle = std::clamp(angle, 0.0f, 360.0f);
  // A fresh mesh each time, so holders of an earlier one from mesh() keep it unchanged.
  auto mesh = std::make_shared<Mesh>(BuildMesh(angle, range, segments, height));
  mesh_ = mesh;
  builtAngle_ = angle;
  builtRange_ = range;
  builtSegments_ = segments;
  builtHeight_ = height;
  if (MeshFilter* filter = GetComponent<MeshFilter>()) filter->SetMesh(mesh);
}

}  // namespace velmora::engine
