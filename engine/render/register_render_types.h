#pragma once
// Registers the render components and assets in assembly "velmora.engine.render": Material,
// MeshFilter (with the PrimitiveType enumeration), MeshRenderer, Light, Camera, TrailRenderer,
// LineRenderer, ParticleSystem. Idempotent; registers the engine's types first.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

void RegisterRenderTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
