/*
 * Keeps the grid cells under each enabled cut marked as covered. Refresh compares the object's
 * pose with the one at the last carve and, past a threshold, gives the old cells back and carves
 * new ones; Release only gives back. Both rely on the surface's bake id to tell whether cells_
 * still belong to the grid in use. NavigationSystem drives this at the start of each frame through
 * the shared list that OnEnable and OnDisable maintain.
 */
#include "engine/packages/navigation/nav_mesh_cut.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

std::vector<NavMeshCut*>& Cuts() {
  static std::vector<NavMeshCut*> cuts;
  return cuts;
}

float YawOf(const Transform& t) {
  const Vector3 f = t.forward();
  // Zero when facing +z and 90 when facing +x, the same sense as NavFootprint::yawDegrees.
  return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

void NavMeshCut::Reflect(platform::TypeBuilder<NavMeshCut>& type) {
  type.Base<Behaviour>()
      .Field("shape", &NavMeshCut::shape)
      .Field("center", &NavMeshCut::center)
      .Field("size", &NavMeshCut::size)
      .Field("moveThreshold", &NavMeshCut::moveThreshold)
      .Field("turnThreshold", &NavMeshCut::turnThreshold);
}

const std::vector<NavMeshCut*>& NavMeshCut::Enabled() {
  return Cuts();
}

NavFootprint NavMeshCut::Footprint() const {
  const Transform& t = transform();
  const Vector3 scale = glm::abs(t.lossyScale());
  const Vector3 middle = t.TransformPoint(center);
  NavFootprint f;
  f.center = {middle.x, middle.z};
  f.yawDegrees = YawOf(t);
  f.circle = shape == NavCutShape::Circle;
  if (f.circle) {
    // The larger ground scale is used so the disc stays round: size.x 1 under scale (2, 1, 3)
    // gives radius 1.5.
    f.halfExtents = Vector2(std::abs(size.x) * std::max(scale.x, scale.z) * 0.5f);
  } else {
    f.halfExtents = {std::abs(size.x) * scale.x * 0.5f, std::abs(size.z) * scale.z * 0.5f};
  }
  return f;
}

void NavMeshCut::OnEnable() {
  NavigationSystem::Of(gameObject().runtime());
  auto& list = Cuts();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  carved_ = false;
  Refresh();
}

void NavMeshCut::OnDisable() {
  Release();
  std::erase(Cuts(), this);
}

void NavMeshCut::Release() {
  // After a new bake the grid holds none of these cells, and uncarving them there would take away
  // cover this cut never added.
  if (NavMeshSurface* surface = surface_.Get();
      carved_ && surface && surface->bakeId() == carvedBake_) {
    surface->grid().Uncarve(cells_);
  }
  cells_.clear();
  carved_ = false;
  surface_.Reset();
}

void NavMeshCut::Refresh() {
  NavMeshSurface* surface = NavMeshSurface::Current();
  if (surface != surface_.Get()) Release();
  if (!surface || !surface->isBaked()) return;  // carved once the surface is baked
  const Transform& t = transform();
  const bool sameGrid = carved_ && surface->bakeId() == carvedBake_;
  if (sameGrid) {
    const Vector3 moved = t.position() - carvedPosition_;
    const float turned = std::abs(DeltaAngle(carvedYaw_, YawOf(t)));
    // Measured from the last carve, not the last frame, so slow drift adds up: at 0.04 m a frame,
    // the 0.1 m threshold is passed on the third.
    if (glm::length(Vector2(moved.x, moved.z)) <= moveThreshold && turned <= turnThreshold) return;
    surface->grid().Uncarve(cells_);
  }
  // A re-baked or different grid starts without our cells: nothing to give back there.
  NavGrid& grid = surface->grid();
  cells_ = grid.CellsUnder(Footprint(), surface->agentRadius);
  grid.Carve(cells_);
  surface_ = surface;
  carvedBake_ = surface->bakeId();
  carvedPosition_ = t.position();
  carvedYaw_ = YawOf(t);
  carved_ = true;
}

NavigationSystem& NavigationSystem::Of(Runtime& runtime) {
  if (auto* existing = runtime.GetSystem<NavigationSystem>()) return *existing;
  return runtime.AddSystem<NavigationSystem>();
}

void NavigationSystem::BeginFrame(Runtime&) {
  // Baking comes first because Refresh carves nothing on an unbaked surface.
  if (NavMeshSurface* surface = NavMeshSurface::Current()) surface->EnsureBaked();
  for (NavMeshCut* cut : NavMeshCut::Enabled()) cut->Refresh();
}

}  // namespace velmora::engine
