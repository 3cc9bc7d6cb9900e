#pragma once
// Registers the engine's types in assembly "velmora.engine": Object, GameObject, Component,
// Transform, Behaviour, ScriptableObject, Keyframe, AnimationCurve, PersistentCall,
// ContentEvent (with GameObject.SetActive and the like callable by name). Idempotent.
// The Runtime's constructor calls it; call it yourself before registering types derived from
// engine types.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

void RegisterEngineTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
