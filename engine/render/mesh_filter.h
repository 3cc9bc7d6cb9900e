#pragma once
// MeshFilter: holds the mesh an object shows: a primitive named in content, or a mesh made at run
// time (a cut piece from the mesh slicer, a vision cone), shared with whoever made it.
//
// Primitives are unit sized in the object's local space (scale the transform): Cube 1 x 1 x 1,
// Sphere of diameter 1, Cylinder of diameter 1 and height 2, Plane 10 x 10 (a thin slab whose top
// is at y = 0), Torus of outer diameter 1.

#include <memory>

#include "engine/component.h"
#include "engine/mesh/mesh.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

enum class PrimitiveType { None, Cube, Sphere, Cylinder, Plane, Torus };

// The shared, immutable mesh of a primitive (built once per process).
std::shared_ptr<const Mesh> PrimitiveMesh(PrimitiveType type);

class MeshFilter : public Component {
 public:
  PrimitiveType primitive = PrimitiveType::None;  // content field

  // The mesh drawn: the one set with SetMesh, else the primitive's; null when neither.
  const Mesh* mesh() const;
  std::shared_ptr<const Mesh> sharedMesh() const;
  // Replaces the mesh (null: back to the primitive). Call MarkChanged on a mesh edited in place.
  void SetMesh(std::shared_ptr<const Mesh> mesh);

  static void Reflect(platform::TypeBuilder<MeshFilter>& type);

 private:
  std::shared_ptr<const Mesh> mesh_;
  mutable std::shared_ptr<const Mesh> primitiveMesh_;
  mutable PrimitiveType builtFor_ = PrimitiveType::None;
};

}  // namespace velmora::engine
