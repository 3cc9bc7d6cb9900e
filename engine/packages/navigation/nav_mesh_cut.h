#pragma once
// NavMeshCut: carves its object's footprint out of the current surface while enabled, so that
// agents plan around it. The footprint follows the object: when it has moved more than
// `moveThreshold` metres or turned more than `turnThreshold` degrees about y since the last carve,
// the old cells are given back and the new ones carved, at the start of the next frame (before
// any Start or Update). The footprint is grown by the surface's agent radius, as baked obstacles
// are. A cut enabled before its surface is baked carves right after the bake.
//
// Content fields: "shape" ("Box" or "Circle"), "center" (local offset, (0, 0, 0)), "size" (local,
// metres: box x and z edges; a circle's diameter is size.x; (1, 1, 1)), "moveThreshold" (0.1 m),
// "turnThreshold" (5 degrees). The object's scale scales the footprint.

#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/packages/navigation/nav_grid.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/system.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

enum class NavCutShape { Box, Circle };

class NavMeshCut : public Behaviour {
 public:
  NavCutShape shape = NavCutShape::Box;
  Vector3 center{0.0f};
  Vector3 size{1.0f};
  float moveThreshold = 0.1f;
  float turnThreshold = 5.0f;

  /// The footprint at the object's current pose.
  NavFootprint Footprint() const;
  /// Cells carved now (empty while disabled or without a surface).
  const std::vector<NavCell>& carvedCells() const { return cells_; }
  /// Carves again now when the object moved past the thresholds (or the surface was re-baked).
  void Refresh();

  /// The enabled cuts.
  static const std::vector<NavMeshCut*>& Enabled();

  static void Reflect(platform::TypeBuilder<NavMeshCut>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Release();
  std::vector<NavCell> cells_;
  Handle<NavMeshSurface> surface_;  // where cells_ are carved (valid while carvedBake_ matches)
  std::uint64_t carvedBake_ = 0;
  Vector3 carvedPosition_{0.0f};
  float carvedYaw_ = 0;
  bool carved_ = false;
};

/// The frame hook that brings cuts up to date at the start of each frame; added on first use.
class NavigationSystem : public System {
 public:
  static NavigationSystem& Of(class Runtime& runtime);
  void BeginFrame(Runtime&) override;
};

}  // namespace velmora::engine
