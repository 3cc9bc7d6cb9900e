#pragma once
// NavMeshSurface: the walkable area of the scene, baked into a NavGrid from the static colliders
// inside an axis-aligned volume. Agents and cuts use the first enabled surface (Current()).
//
// Why a grid and not Recast/Detour: the arenas are small flat floors with box obstacles, and the
// cuts move every frame (a blade in flight, a character holding it). On a grid a cut is a counter
// per covered cell, changed in microseconds and exact; a path search over a 30 x 30 m arena at
// 0.25 m cells takes well under a millisecond. Detour's tile cache would rebuild tiles for every
// move of every cut and bring a second geometry pipeline for no gain on such arenas.
//
// Baking: for each cell a ray goes down through the volume against `walkableLayers` (triggers
// ignored); where it first hits a collider that does not move, the cell's floor is the hit height.
// The cell is walkable unless a sphere of `agentRadius`, raised just off that floor (and, for tall
// agents, one more up to `agentHeight`), touches a collider of `obstacleLayers` that does not move:
// triggers, colliders on a rigid body and character controllers are left out, since moving things
// carve their own cuts. So obstacles keep agents `agentRadius` away from them, and the tops of
// boxes hit by the ray form islands that the floor does not connect to (steps above
// `maxStepHeight`). Baking happens when first needed (at the latest before the first frame) and
// again on Bake().
//
// Content fields: "center" (offset of the volume from the object's position, (0, 0, 0)), "size"
// ((20, 4, 20) m), "cellSize" (0.25 m), "agentRadius" (0.4 m), "agentHeight" (1.8 m),
// "maxStepHeight" (0.3 m), "walkableLayers", "obstacleLayers" (layer names; default all layers).

#include <vector>

#include "engine/behaviour.h"
#include "engine/layers.h"
#include "engine/math.h"
#include "engine/packages/navigation/nav_grid.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class NavMeshSurface : public Behaviour {
 public:
  Vector3 center{0.0f};
  Vector3 size{20.0f, 4.0f, 20.0f};
  float cellSize = 0.25f;
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float maxStepHeight = 0.3f;
  LayerMask walkableLayers = LayerMask::Everything();
  LayerMask obstacleLayers = LayerMask::Everything();

  /// Bakes the grid from the colliders now (cuts are applied again at the next frame start).
  void Bake();
  /// Uses a grid made elsewhere (tests, tools) instead of baking.
  void SetGrid(NavGrid grid);
  /// The grid, baked first when it never was.
  NavGrid& grid();
  /// Bakes when it never was (the navigation system calls this at each frame start).
  void EnsureBaked() {
    if (!baked_) Bake();
  }
  bool isBaked() const { return baked_; }
  /// Grows with every bake or SetGrid: cuts made on an earlier grid must carve again.
  std::uint64_t bakeId() const { return bakeId_; }

  /// The first enabled surface, or null.
  static NavMeshSurface* Current();

  static void Reflect(platform::TypeBuilder<NavMeshSurface>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  NavGrid grid_;
  bool baked_ = false;
  std::uint64_t bakeId_ = 0;
};

}  // namespace velmora::engine
