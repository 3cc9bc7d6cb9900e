/*
 * Turns the static colliders inside a box into a NavGrid and decides which surface is in use. Bake
 * looks down through the middle of each cell for a floor, then tests spheres the size of the agent
 * above it for obstacles. StaticGeometry answers first, and the physics world is queried only
 * where that answer is unsure. The finished grid goes in through SetGrid, the same way a grid
 * filled by hand does, and gets a new bake id that tells cuts to carve afresh.
 */
#include "engine/packages/navigation/nav_mesh_surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/game_object.h"
#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/packages/navigation/internal/static_geometry.h"
#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

std::vector<NavMeshSurface*>& Surfaces() {
  static std::vector<NavMeshSurface*> surfaces;
  return surfaces;
}

// Shared by all surfaces, so two bakes never carry the same id, even on different surfaces.
std::uint64_t g_bakes = 0;

// Static geometry only: what moves carves its own cut, and is no floor either.
bool IsStaticObstacle(const Collider* c) {
  if (!c || c->isTrigger() || c->attachedRigidbody()) return false;
  if (dynamic_cast<const CharacterController*>(c)) return false;
  // The search goes up through the parents, so a collider on a child of an agent does not block
  // the cells the agent stands on.
  return c->GetComponentInParent<NavMeshAgent>(true) == nullptr;
}

}  // namespace

void NavMeshSurface::Reflect(platform::TypeBuilder<NavMeshSurface>& type) {
  type.Base<Behaviour>()
      .Field("center", &NavMeshSurface::center)
      .Field("size", &NavMeshSurface::size)
      .Field("cellSize", &NavMeshSurface::cellSize)
      .Field("agentRadius", &NavMeshSurface::agentRadius)
      .Field("agentHeight", &NavMeshSurface::agentHeight)
      .Field("maxStepHeight", &NavMeshSurface::maxStepHeight)
      .Field("walkableLayers", &NavMeshSurface::walkableLayers)
      .Field("obstacleLayers", &NavMeshSurface::obstacleLayers)
      .Method("Bake", &NavMeshSurface::Bake);
}

NavMeshSurface* NavMeshSurface::Current() {
  // The surface enabled longest is current; when it is disabled the next in the list takes over,
  // and it rejoins at the back.
  return Surfaces().empty() ? nullptr : Surfaces().front();
}

void NavMeshSurface::OnEnable() {
  NavigationSystem::Of(gameObject().runtime());
  auto& list = Surfaces();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void NavMeshSurface::OnDisable() {
  std::erase(Surfaces(), this);
}

NavGrid& NavMeshSurface::grid() {
  if (!baked_) Bake();
  return grid_;
}

void NavMeshSurface::SetGrid(NavGrid grid) {
  grid_ = std::move(grid);
  baked_ = true;
  bakeId_ = ++g_bakes;
}

void NavMeshSurface::Bake() {
  const float cell = std::max(cellSize, 0.01f);
  const Vector3 middle = transform().position() + center;
  const Vector3 half = glm::abs(size) * 0.5f;
  // Rounded up so the cells cover the whole box: 10.1 m at 0.25 m gives 41 cells, the last
  // reaching past the edge. A flat box still gets one.
  const int width = std::max(1, static_cast<int>(std::ceil(2.0f * half.x / cell)));
  const int depth = std::max(1, static_cast<int>(std::ceil(2.0f * half.z / cell)));
  NavGrid grid(Vector3(middle.x - half.x, middle.y - half.y, middle.z - half.z), width, depth,
               cell);
  grid.maxStepHeight = maxStepHeight;

  Physics::SyncTransforms();
  const float radius = std::max(agentRadius, 0.01f);
  const float top = middle.y + half.y;
  // Spheres just above the floor and, for a tall agent, at its head.
  auto sphereHeights = [&](float floor) {
    // The 0.02 m gap keeps the lower sphere off the flat floor it stands on. With radius 0.4,
    // height 1.8 and floor 0, the centres are at 0.42 and 1.4; at height 0.6 both fall on 0.42.
    return std::array<float, 2>{floor + radius + 0.02f,
                                floor + std::max(agentHeight - radius, radius + 0.02f)};
  };
  // The physics world's answers, for what the closed forms are unsure of.
  auto worldFloor = [&](Vector3 c) -> std::optional<float> {
    // The first static surface below: moving bodies are no floor.
    for (const RaycastHit& hit :
         Physics::RaycastAll({c.x, top, c.z}, {0.0f, -1.0f, 0.0f}, 2.0f * half.y,
                             walkableLayers.value, QueryTriggerInteraction::Ignore))
      if (IsStaticObstacle(hit.collider)) return hit.point.y;
    return std::nullopt;
  };
  auto worldBlocked = [&](Vector3 c, float y) {
    for (Collider* other : Physics::OverlapSphere({c.x, y, c.z}, radius, obstacleLayers,
                                                  QueryTriggerInteraction::Ignore))
      if (IsStaticObstacle(other)) return true;
    return false;
  };

  const detail::StaticGeometry geometry(grid, walkableLayers, obstacleLayers, radius,
                                        &IsStaticObstacle);
  for (int z = 0; z < depth; ++z) {
    for (int x = 0; x < width; ++x) {
      const NavCell cell{x, z};
      const Vector3 c = grid.CenterOf(cell);
      const detail::StaticGeometry::Ray ray = geometry.FirstFloorBelow(cell, top, 2.0f * half.y);
      const std::optional<float> ground = ray.unsure ? worldFloor(c) : ray.floor;
      // A cell without a floor needs no write, since a new grid starts with every cell blocked.
      if (!ground) continue;
      bool blocked = false;
      for (float y : sphereHeights(*ground)) {
        const detail::StaticGeometry::Overlap o = geometry.SphereTouchesObstacle(cell, y, radius);
        blocked = o.unsure ? worldBlocked(c, y) : o.touches;
        if (blocked) break;
      }
      // A blocked cell is given its floor height as well.
      grid.SetBaked(cell, !blocked, *ground);
    }
  }
  // The bake works on a local grid, so the surface keeps its previous one until this point.
  SetGrid(std::move(grid));
}

}  // namespace velmora::engine
