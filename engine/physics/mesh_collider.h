#pragma once
// MeshCollider: the convex hull of a mesh's vertices, simplified to a few dozen points (enough
// for cut pieces and props; contact cost stays flat however fine the mesh is).
//
// Only convex mesh colliders are simulated: a mesh collider with `convex` false is treated as
// convex too, with a warning, because arenas are built from primitives. Content fields: "convex";
// the mesh is given in code (SetSharedMesh), as cut pieces get theirs.

#include <memory>

#include "engine/mesh/mesh.h"
#include "engine/physics/collider.h"

namespace velmora::engine {

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ShapeType::ConvexHull) {}
  /// The mesh whose vertices make the hull (shared, not copied; may be null: no shape yet).
  const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool convex);

  static void Reflect(platform::TypeBuilder<MeshCollider>& t);

 protected:
  ShapeDef Shape() const override;
  void OnEnable() override;

 private:
  std::shared_ptr<const Mesh> mesh_;
  bool convex_ = false;
  bool warned_ = false;
};

}  // namespace velmora::engine
