/*
 * Finds the object under a point of the screen. ScreenRay turns the point into a world ray from
 * the camera, and Pick tests that ray against the solid colliders, then against the mesh boxes of
 * the enabled renderers. Both tests end in a world distance, so the nearest hit can be chosen
 * across the two.
 */
#include "engine/inspector/picking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "engine/game_object.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace velmora::engine {
namespace {

// Where a ray in the box's own space enters it (slab test); negative when it misses.
float EnterBox(glm::vec3 origin, glm::vec3 direction, const Bounds& box) {
  // Each axis narrows the stretch of the ray that lies inside the box. enter starts at 0, so an
  // origin inside the box returns 0. From z = -5 along +z, a box from -1 to 1 gives a = 4 and b =
  // 6, and the result is 4.
  float enter = 0.0f, leave = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces would divide by nearly zero. It misses if it starts
    // outside them; otherwise the axis sets no limit.
    if (std::abs(direction[axis]) < 1e-9f) {
      if (origin[axis] < box.min[axis] || origin[axis] > box.max[axis]) return -1.0f;
      continue;
    }
    float a = (box.min[axis] - origin[axis]) / direction[axis];
    float b = (box.max[axis] - origin[axis]) / direction[axis];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    if (enter > leave) return -1.0f;
  }
  return enter;
}

}  // namespace

PickRay ScreenRay(const Camera& camera, glm::vec2 screen) {
  const float w = static_cast<float>(std::max(Screen::width(), 1));
  const float h = static_cast<float>(std::max(Screen::height(), 1));
  const CameraView view = camera.view();
  const glm::mat4 toWorld = glm::inverse(ProjectionMatrix(view, w / h) * ViewMatrix(view));
  // Pixels count down from the top and clip space counts up: on an 800 x 600 screen, (200, 150)
  // becomes (-0.5, 0.5).
  const glm::vec2 ndc{screen.x / w * 2.0f - 1.0f, 1.0f - screen.y / h * 2.0f};
  glm::vec4 nearPoint = toWorld * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = toWorld * glm::vec4(ndc, 1.0f, 1.0f);
  const glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
  const glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
  return {a, glm::normalize(b - a)};
}

GameObject* Pick(glm::vec2 screen) {
  const Camera* camera = Camera::main();
  if (!camera) return nullptr;
  const PickRay ray = ScreenRay(*camera, screen);
  GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  if (auto hit = Physics::Raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(),
                                  Physics::kAllLayers, QueryTriggerInteraction::Ignore)) {
    best = &hit->transform->gameObject();
    bestDistance = hit->distance;
  }
  // Objects that only draw (no collider) are picked by their mesh's box, in the object's space.
  for (const MeshRenderer* renderer : MeshRenderer::Enabled()) {
    const MeshFilter* filter = renderer->GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh) continue;
    const Transform& t = renderer->transform();
    const glm::mat4 toLocal = t.worldToLocalMatrix();
    const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    // w = 0 leaves the object's translation out of a direction. Its length changes with the
    // object's scale, and EnterBox counts in multiples of that length.
    const glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    const float enter = EnterBox(origin, direction, mesh->ComputeBounds());
    if (enter < 0) continue;
    const glm::vec3 at = t.TransformPoint(origin + direction * enter);
    const float distance = glm::length(at - ray.origin);
    // Strictly nearer, so on a tie the earlier hit stays, with the collider ahead of the boxes.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &renderer->gameObject();
    }
  }
  return best;
}

}  // namespace velmora::engine
