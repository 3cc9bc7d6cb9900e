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
                              const engine::MeshFilter& sourceFilter,
                              std::shared_ptr<const engine::Mesh> mesh, const char* suffix) {
  engine::GameObject& piece = engine::GameObject::Create(source.name() + suffix);
  // Pieces go to the "Pieces" layer when the content names one (so the level decides what they
  // collide with), else they stay on the source's layer.
  const int piecesLayer = engine::LayerMask::NameToLayer("Pieces");
  piece.SetLayer(piecesLayer >= 0 ? piecesLayer : source.layer());
  const engine::Transform& from = sourceFilter.transform();
  piece.transform().SetPositionAndRotation(from.position(), from.rotation());
  piece.transform().SetLocalScale(from.lossyScale());
  engine::GameObject& model = engine::GameObject::Create(kPieceModel);
  model.transform().SetParent(&piece.transform(), false);
  const std::size_t slots = mesh->submeshes.size();
  model.AddComponent<engine::MeshFilter>().SetMesh(std::move(mesh));
  auto& renderer = model.AddComponent<engine::MeshRenderer>();
  if (const auto* original = sourceFilter.GetComponent<engine::MeshRenderer>()) {
    renderer.materials = original->materials;
    renderer.castShadows = original->castShadows;
  }
  // The slicer appends the cut face as the last sub-mesh; its slot starts empty.
  renderer.materials.resize(slots, nullptr);
  return piece;
}

}  // namespace

engine::MeshFilter* CuttableMeshOf(const engine::GameObject& object) {
  if (auto* own = object.GetComponent<engine::MeshFilter>()) return own;
  if (engine::Transform* model = object.transform().Find(kPieceModel))
    return model->gameObject().GetComponent<engine::MeshFilter>();
  return nullptr;
}

std::optional<std::array<engine::GameObject*, 2>> CutObject(engine::GameObject& source,
                                                            engine::Vector3 worldPoint,
                                                            engine::Vector3 worldNormal) {
  const engine::MeshFilter* filter = CuttableMeshOf(source);
  const engine::Mesh* mesh = filter ? filter->mesh() : nullptr;
  if (!mesh) return std::nullopt;

  // The plane in the mesh's space: a point maps through the inverse transform, a normal through
  // the transpose of the linear part (correct under non-uniform scale).
  const engine::Transform& t = filter->transform();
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
  engine::GameObject& a = MakePiece(source, *filter, std::move(upper), " (upper)");
  engine::GameObject& b = MakePiece(source, *filter, std::move(lower), " (lower)");
  return std::array<engine::GameObject*, 2>{&a, &b};
}

}  // namespace velmora::game
