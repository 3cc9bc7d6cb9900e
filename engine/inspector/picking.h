#pragma once
// Picking an object by clicking it in the scene: a ray from the main camera through the pointer,
// tested against the solid colliders (the physics world's ray cast; trigger zones would cover
// what lies inside them) and, for objects
// without colliders, against the world bounds of their meshes; the nearest hit wins.

#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace velmora::engine {

class Camera;
class GameObject;

struct PickRay {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length
};

/// The ray from `camera` through `screen` (pixels, top left origin, on a Screen::width() x
/// Screen::height() screen), starting at the near plane.
PickRay ScreenRay(const Camera& camera, glm::vec2 screen);

/// The object under `screen` seen by the main camera; null when nothing is hit or there is no
/// camera.
GameObject* Pick(glm::vec2 screen);

}  // namespace velmora::engine
