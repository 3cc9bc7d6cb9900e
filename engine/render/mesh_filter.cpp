/*
 * Supplies the mesh an object shows. A mesh given to `SetMesh` wins; otherwise the `primitive`
 * field picks one from a process-wide cache, so objects with the same primitive share one mesh.
 */
#include "engine/render/mesh_filter.h"

#include <array>

#include "platform/registry/type_registry.h"

namespace velmora::engine {

std::shared_ptr<const Mesh> PrimitiveMesh(PrimitiveType type) {
  // One slot per enumerator, indexed by its value: adding a primitive needs a larger array as well
  // as a new case.
  static std::array<std::shared_ptr<const Mesh>, 6> cache;
  auto& slot = cache[static_cast<std::size_t>(type)];
  if (slot || type == PrimitiveType::None) return slot;
  Mesh mesh;
  switch (type) {
    case PrimitiveType::Cube:
      mesh = MakeBox({1, 1, 1});
      break;
    case PrimitiveType::Sphere:
      mesh = MakeUvSphere(0.5f, 24, 16);
      break;
    case PrimitiveType::Cylinder:
      mesh = MakeCylinder(0.5f, 2.0f, 24);
      break;
    case PrimitiveType::Plane: {
      mesh = MakeBox({10, 0.02f, 10});
      // The slab is 0.02 thick, so lowering it by 0.01 brings its top from 0.01 to y = 0.
      for (auto& p : mesh.positions) p.y -= 0.01f;
      break;
    }
    case PrimitiveType::Torus:
      mesh = MakeTorus(0.375f, 0.125f, 32, 12);
      break;
    case PrimitiveType::None:
      break;
  }
  slot = std::make_shared<const Mesh>(std::move(mesh));
  return slot;
}

void MeshFilter::Reflect(platform::TypeBuilder<MeshFilter>& type) {
  type.Base<Component>().Field("primitive", &MeshFilter::primitive);
}

std::shared_ptr<const Mesh> MeshFilter::sharedMesh() const {
  if (mesh_) return mesh_;
  // `primitive` is a public field that can change without notice, so the cached mesh is checked
  // against the value it was fetched for.
  if (builtFor_ != primitive || !primitiveMesh_) {
    primitiveMesh_ = PrimitiveMesh(primitive);
    builtFor_ = primitive;
  }
  return primitiveMesh_;
}

const Mesh* MeshFilter::mesh() const {
  if (mesh_) return mesh_.get();
  return sharedMesh().get();
}

void MeshFilter::SetMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
}

}  // namespace velmora::engine
