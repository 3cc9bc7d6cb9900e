#pragma once
// Physics: scene queries and global settings of the current runtime's physics.
//
// Queries see colliders where the last physics step (or SyncTransforms) left them, as the
// simulation does. Results point at components that exist now: use them at once and keep
// Handles, not the pointers, across frames. Layer masks select the colliders' object layers;
// triggers are reported unless `triggers` says Ignore (or queriesHitTriggers is off).

#include <limits>
#include <optional>
#include <vector>

#include "engine/layers.h"
#include "engine/math.h"
#include "engine/physics/world/physics_types.h"

namespace velmora::engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body; null for a static collider
  Transform* transform = nullptr;  // the collider's transform
  Vector3 point{0.0f};
  Vector3 normal{0.0f};  // unit, out of the surface hit
  float distance = 0;    // metres from the origin
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr uint32_t kDefaultRaycastLayers = ::velmora::engine::kDefaultRaycastLayers;
  static constexpr uint32_t kAllLayers = ::velmora::engine::kAllLayers;

  /// The nearest hit of a ray from `origin` along `direction` (any non-zero length), within
  /// `maxDistance` metres. A ray that starts inside a collider does not hit that collider.
  [[nodiscard]] static std::optional<RaycastHit> Raycast(
      Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
      uint32_t layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  [[nodiscard]] static std::optional<RaycastHit> Raycast(
      Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return Raycast(origin, direction, maxDistance, layerMask.value, triggers);
  }
  /// Every collider along the ray, nearest first, each once.
  [[nodiscard]] static std::vector<RaycastHit> RaycastAll(
      Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
      uint32_t layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// A sphere of `radius` swept along the ray: the first collider it touches. `distance` is how
  /// far the sphere's centre travelled.
  [[nodiscard]] static std::optional<RaycastHit> SphereCast(
      Vector3 origin, float radius, Vector3 direction, float maxDistance = kInfinity,
      uint32_t layerMask = kDefaultRaycastLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Colliders touching or inside the sphere, each once.
  [[nodiscard]] static std::vector<Collider*> OverlapSphere(
      Vector3 position, float radius, uint32_t layerMask = kAllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  [[nodiscard]] static std::vector<Collider*> OverlapSphere(
      Vector3 position, float radius, LayerMask layerMask,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return OverlapSphere(position, radius, layerMask.value, triggers);
  }

  static Vector3 gravity();
  static void SetGravity(Vector3 gravity);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);
  /// Whether the pair of layers collides (the matrix of physics_layers.json, changeable here).
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  /// Moves the simulation's colliders to where their transforms are now.
  static void SyncTransforms();
};

}  // namespace velmora::engine
