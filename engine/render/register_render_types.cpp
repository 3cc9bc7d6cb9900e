/*
 * Registers the render module's enumeration, assets and components with the type registry under
 * one assembly name. The engine's own types go first, because the types here name `Behaviour`,
 * `Component` and `ScriptableObject` as their bases.
 */
#include "engine/render/register_render_types.h"

#include "engine/register_types.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void RegisterRenderTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.render");
  // No assembly is handed out when there is nothing to register, so a repeated call ends here
  // without adding types twice.
  if (!assembly) return;
  // Comes before `MeshFilter`, whose reflected `primitive` field has this type. A new primitive
  // needs a member here for content to name it.
  assembly->Enum<PrimitiveType>("PrimitiveType")
      .Member("None", PrimitiveType::None)
      .Member("Cube", PrimitiveType::Cube)
      .Member("Sphere", PrimitiveType::Sphere)
      .Member("Cylinder", PrimitiveType::Cylinder)
      .Member("Plane", PrimitiveType::Plane)
      .Member("Torus", PrimitiveType::Torus);
  assembly->Type<Material>("Material");
  assembly->Type<MeshFilter>("MeshFilter");
  assembly->Type<MeshRenderer>("MeshRenderer");
  assembly->Type<Light>("Light");
  assembly->Type<Camera>("Camera");
  assembly->Type<TrailRenderer>("TrailRenderer");
  assembly->Type<LineRenderer>("LineRenderer");
  assembly->Type<ParticleSystem>("ParticleSystem");
}

}  // namespace velmora::engine
