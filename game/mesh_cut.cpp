#include "game/mesh_cut.h"

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/packages/mesh_slicer/mesh_slicer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace velmora::game {

namespace {

engine::GameObject& MakePiece(const engine::GameObject& source,
                              std::shared_ptr<const engine::Mesh> mesh, const char* suffix) {
  engine::GameObject& piece = engine::GameObject::Create(source.name() + suffix);
  // Pieces go to the "Pieces" layer when the content names one (so the level decides what they
  // collide with), else they stay on the source's layer.
  const int piecesLayer = engine::LayerMask::NameToLayer("Pieces");
  piece.SetLayer(piecesLayer >= 0 ? piecesLayer : source.layer());
  engine::Transform& t = piece.transform();
  t.SetPositionAndRotation(source.transform().position(), source.transform().rotation());
  t.SetLocalScale(source.transform().lossyScale());
  const std::size_t slots = mesh->submeshes.size();
  piece.AddComponent<engine::MeshFilter>().SetMesh(std::move(mesh));
  auto& renderer = piece.AddComponent<engine::MeshRenderer>();
  if (const auto* original = source.GetComponent<engine::MeshRenderer>()) {
    renderer.materials = original->materials;
    renderer.castShadows = original->castShadows;
  }
  // The slicer appends the cut face as the last sub-mesh; its slot starts empty.
  renderer.materials.resize(slots, nullptr);
  return piece;
}

}  // namespace

std::optional<std::array<engine::GameObject*, 2>> CutObject(engine::GameObject& source,
                                                            engine::Vector3 worldPoint,
                                                            engine::Vector3 worldNormal) {
  const auto* filter = source.GetComponent<engine::MeshFilter>();
  const engine::Mesh* mesh = filter ? filter->mesh() : nullptr;
  if (!mesh) return std::nullopt;

  // The plane in the mesh's space: a point maps through the inverse transform, a normal through
  // the transpose of the linear part (correct under non-uniform scale).
  const engine::Transform& t = source.transform();
  const engine::Matrix4x4 m = t.localToWorldMatrix();
  engine::SlicePlane plane;
  plane.point = t.InverseTransformPoint(worldPoint);
  plane.normal = glm::transpose(glm::mat3(m)) * worldNormal;
  if (glm::dot(plane.normal, plane.normal) < 1e-12f) return std::nullopt;

  // One slicer per thread keeps its working memory between cuts.
  static thread_local engine::MeshSlicer slicer;
  auto upper = std::make_shared<engine::Mesh>();
  auto lower = std::make_shared<engine::Mesh>();
  if (!slicer.Slice(*mesh, plane, engine::UvRegion{{0, 0}, {1, 1}}, *upper, *lower))
    return std::nullopt;
  engine::GameObject& a = MakePiece(source, std::move(upper), " (upper)");
  engine::GameObject& b = MakePiece(source, std::move(lower), " (lower)");
  return std::array<engine::GameObject*, 2>{&a, &b};
}

}  // namespace velmora::game
