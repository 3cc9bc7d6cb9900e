#pragma once
// ThrowPath: where a throw would take the blade, worked out step by step with the physics the
// flight itself meets: the launch of SliceThrower::PlanThrow, the blade's own drag and gravity at
// the fixed step, a sphere of the blade's size swept against every solid layer the blade
// collides with, the floor's friction and bounce by the blade's and the floor's materials, and
// at a bumper the blade's own bounce rule (Slicer::BounceVelocity). It stops at the first contact
// that is not the floor and follows the blade a short way off it. Main thread; it reads the
// physics where the last step left it and changes nothing.

#include <optional>
#include <vector>

#include "engine/math.h"
#include "game/slice_thrower.h"

namespace velmora::engine {
class Collider;
}

namespace velmora::game {

class Slicer;

struct ThrowPathContact {
  engine::Vector3 point{0.0f};        ///< midway between the blade's and the other's surfaces
  engine::Vector3 normal{0.0f};       ///< unit, out of the other surface
  engine::Vector3 centre{0.0f};       ///< the blade's centre at the step the contact begins
  engine::Vector3 velocityIn{0.0f};   ///< m/s, as the blade meets it
  engine::Vector3 velocityOut{0.0f};  ///< m/s, as the blade leaves it
  engine::Collider* collider = nullptr;  ///< read at once; not kept across frames
  bool bumper = false;
};

struct ThrowPath {
  /// The blade's centre at the launch and after each physics step up to the contact (or to where
  /// it comes to rest, or the limit).
  std::vector<engine::Vector3> centres;
  std::optional<ThrowPathContact> contact;
  /// The centre from the contact on, `afterContact` metres (less where something is in the way).
  std::vector<engine::Vector3> after;
};

struct ThrowPathLimits {
  float seconds = 3;          ///< of flight followed before giving up
  float afterContact = 2.5f;  ///< metres followed off the contact
};

/// The path of `blade` launched as `plan` says.
ThrowPath PredictThrowPath(const Slicer& blade, const SliceThrower::ThrowPlan& plan,
                           const ThrowPathLimits& limits = {});

}  // namespace velmora::game
