// BoxCollider, SphereCollider, CapsuleCollider and MeshCollider: their shapes and fields.

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

// Each field name reaches through shape_ to a member of ShapeDef, so loaded values land in the
// same record that the setters and Shape() use.
void BoxCollider::Reflect(platform::TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>()
      .Field("center", &BoxCollider::shape_, &ShapeDef::center)
      .Field("size", &BoxCollider::shape_, &ShapeDef::size);
}

void SphereCollider::Reflect(platform::TypeBuilder<SphereCollider>& t) {
  t.Base<Collider>()
      .Field("center", &SphereCollider::shape_, &ShapeDef::center)
      .Field("radius", &SphereCollider::shape_, &ShapeDef::radius);
}

void CapsuleCollider::Reflect(platform::TypeBuilder<CapsuleCollider>& t) {
  t.Base<Collider>()
      .Field("center", &CapsuleCollider::shape_, &ShapeDef::center)
      .Field("radius", &CapsuleCollider::shape_, &ShapeDef::radius)
      .Field("height", &CapsuleCollider::shape_, &ShapeDef::height)
      .Field("direction", &CapsuleCollider::shape_, &ShapeDef::direction);
}

// Stores the new mesh first and then reports the change, because Shape() reads mesh_ for the hull
// points.
void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}
// The flag changes no geometry, since Shape() does not read it. The concave warning is given once
// per component, and not before it is simulated.
void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  if (!convex_ && !warned_ && isSimulated()) {
    warned_ = true;
    Debug::LogWarning("MeshCollider: concave mesh colliders are simulated as convex hulls (" +
                      gameObject().name() + ")");
  }
}
// Content writes convex_ directly, past SetConvex, so the stored value is passed through it here.
// The base call comes first because the warning depends on isSimulated().
void MeshCollider::OnEnable() {
  Collider::OnEnable();
  SetConvex(convex_);
}
ShapeDef MeshCollider::Shape() const {
  // The points stay with the shared mesh: a copy is made only for the world to build the hull.
  ShapeDef s = shape_;
  // Without a mesh the points stay as shape_ holds them.
  if (mesh_) s.points = mesh_->positions;
  return s;
}
void MeshCollider::Reflect(platform::TypeBuilder<MeshCollider>& t) {
  t.Base<Collider>().Field("convex", &MeshCollider::convex_);
}

}  // namespace velmora::engine
