// BoxCollider, SphereCollider, CapsuleCollider and MeshCollider: their shapes and fields.

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void BoxCollider::SetCenter(Vector3 center) {
  center_ = center;
  ShapeChanged();
}
void BoxCollider::SetSize(Vector3 size) {
  size_ = size;
  ShapeChanged();
}
ShapeDef BoxCollider::Shape() const {
  ShapeDef s;
  s.type = ShapeType::Box;
  s.center = center_;
  s.size = size_;
  return s;
}
void BoxCollider::Reflect(platform::TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>().Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

void SphereCollider::SetCenter(Vector3 center) {
  center_ = center;
  ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
ShapeDef SphereCollider::Shape() const {
  ShapeDef s;
  s.type = ShapeType::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}
void SphereCollider::Reflect(platform::TypeBuilder<SphereCollider>& t) {
  t.Base<Collider>()
      .Field("center", &SphereCollider::center_)
      .Field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::SetCenter(Vector3 center) {
  center_ = center;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int direction) {
  direction_ = direction;
  ShapeChanged();
}
ShapeDef CapsuleCollider::Shape() const {
  ShapeDef s;
  s.type = ShapeType::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}
void CapsuleCollider::Reflect(platform::TypeBuilder<CapsuleCollider>& t) {
  t.Base<Collider>()
      .Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  if (!convex_ && !warned_ && isSimulated()) {
    warned_ = true;
    Debug::LogWarning("MeshCollider: concave mesh colliders are simulated as convex hulls (" +
                      gameObject().name() + ")");
  }
}
void MeshCollider::OnEnable() {
  Collider::OnEnable();
  SetConvex(convex_);
}
ShapeDef MeshCollider::Shape() const {
  ShapeDef s;
  s.type = ShapeType::ConvexHull;
  if (mesh_) s.points = mesh_->positions;
  return s;
}
void MeshCollider::Reflect(platform::TypeBuilder<MeshCollider>& t) {
  t.Base<Collider>().Field("convex", &MeshCollider::convex_);
}

}  // namespace velmora::engine
