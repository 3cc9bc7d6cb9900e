#pragma once
// VisionCone: a flat fan that shows what an object "sees": an opening angle about its forward
// axis and a range, drawn as a mesh in the object's local xz plane (apex at the origin, centred on
// +z, facing up) a little above the ground. The mesh is put into the MeshFilter of the same
// object, when there is one, and rebuilt whenever the angle, range or segment count change.
//
// Contains() answers the same question for gameplay: is a world point inside the cone (within
// `range` on the ground plane and less than half the opening angle off the forward direction).
//
// Content fields: "angle" (full opening, degrees, 45, clamped to 0..360), "range" (metres, 5),
// "segments" (triangles of the fan per 90 degrees of opening, 8, at least 1), "height" (metres
// above the object's origin, 0.02).

#include <memory>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/mesh/mesh.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class VisionCone : public Behaviour {
 public:
  float angle = 45.0f;
  float range = 5.0f;
  int segments = 8;
  float height = 0.02f;

  void SetAngle(float degrees);
  void SetRange(float metres);
  /// The mesh as last built (null before Awake).
  std::shared_ptr<const Mesh> mesh() const { return mesh_; }
  /// Inside the cone, measured on the ground plane from the object's position.
  bool Contains(Vector3 worldPoint) const;

  /// The fan mesh for an opening angle and range (exposed for tests and tools).
  static Mesh BuildMesh(float angleDegrees, float range, int segmentsPer90, float height);

  static void Reflect(platform::TypeBuilder<VisionCone>& type);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Rebuild();
  std::shared_ptr<Mesh> mesh_;
  float builtAngle_ = -1, builtRange_ = -1, builtHeight_ = -1;
  int builtSegments_ = -1;
};

/// Registers VisionCone in assembly "velmora.engine.vision_cone".
void RegisterVisionConeTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
