#pragma once
// Registers the user-interface types in assembly "velmora.engine.ui": Canvas, RectTransform,
// Graphic, Image (C++ UiImage), Sprite, Text, Selectable, Button, Toggle, the pointer handler
// interfaces and the enumerations TextAnchor, ImageType, FillMethod. Registers the engine's and the
// render types first. Idempotent.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

void RegisterUiTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
