/*
 * Registers the navigation enum and components under one assembly, once the engine and physics
 * types they build on have been registered.
 */
#include "engine/packages/navigation/register_navigation_types.h"

#include "engine/packages/navigation/nav_mesh_agent.h"
#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/physics/register_physics_types.h"
#include "engine/register_types.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void RegisterNavigationTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  RegisterPhysicsTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.navigation");
  // With no assembly handed back there is nothing to fill, so the function leaves the registry as
  // it is; this is the path that makes calling it again harmless.
  if (!assembly) return;
  assembly->Enum<NavCutShape>("NavCutShape")
      .Member("Box", NavCutShape::Box)
      .Member("Circle", NavCutShape::Circle);
  assembly->Type<NavMeshSurface>("NavMeshSurface");
  assembly->Type<NavMeshAgent>("NavMeshAgent");
  assembly->Type<NavMeshCut>("NavMeshCut");
}

}  // namespace velmora::engine
