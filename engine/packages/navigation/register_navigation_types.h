#pragma once
// Registers NavMeshSurface, NavMeshAgent, NavMeshCut and NavCutShape in assembly
// "velmora.engine.navigation" (after the physics types, which baking uses). Idempotent.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

void RegisterNavigationTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
