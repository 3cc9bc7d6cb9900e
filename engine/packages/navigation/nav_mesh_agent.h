#pragma once
// NavMeshAgent: moves its object along paths over the current NavMeshSurface towards a
// destination, on the ground, at `speed`, turning to face where it goes.
//
// SetDestination stores the destination; the first one plans at once, later ones are planned on
// the agent's own schedule (at most every `repathInterval` seconds), which suits a destination
// that changes every frame. SearchPath plans now. A path is also planned again at once when a cut
// or a bake blocks the rest of it. A destination that cannot be reached gives a partial path to the
// reachable point closest to it. The agent stops `stoppingDistance` metres before the end of its
// path (remainingDistance <= stoppingDistance) and keeps the path; it slows down towards the end
// with `autoBraking`. Movement runs in Update on game time and writes the transform (x, z along the
// path, y the floor's height); agents do not avoid each other.
// Without a surface the agent stays where it is (SetDestination answers false); before the
// surface is baked the destination waits (pathPending).
//
// Content fields: "speed" (3.5 m/s), "angularSpeed" (720 degrees/s), "acceleration" (20 m/s^2;
// 0: instant), "stoppingDistance" (0 m), "autoBraking" (true), "updateRotation" (true),
// "repathInterval" (0.25 s), "isStopped" (false).

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/packages/navigation/nav_grid.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {

class NavMeshAgent : public Behaviour {
 public:
  float speed = 3.5f;
  float angularSpeed = 720.0f;
  float acceleration = 20.0f;
  float stoppingDistance = 0.0f;
  bool autoBraking = true;
  bool updateRotation = true;
  float repathInterval = 0.25f;
  bool isStopped = false;

  /// Sets the destination (see above); false when there is no surface to move on.
  bool SetDestination(Vector3 target);
  Vector3 destination() const { return destination_; }
  /// Plans a path to the destination now.
  void SearchPath();
  /// Drops the path and the destination; the agent stands.
  void ResetPath();
  /// Moves the agent to `position` at once (and plans again when it has a destination).
  void Warp(Vector3 position);
  void SetIsStopped(bool stopped) { isStopped = stopped; }

  bool hasPath() const { return hasPath_; }
  /// A destination is set but not yet planned.
  bool pathPending() const { return pending_; }
  NavPathStatus pathStatus() const { return status_; }
  /// Distance along the path from the agent to its end; 0 without a path.
  float remainingDistance() const;
  /// The path's corners, from where the agent was when it was planned to its end.
  const std::vector<Vector3>& corners() const { return path_; }
  /// The corner the agent walks towards now (its position without a path).
  Vector3 steeringTarget() const;
  /// World velocity of the latest frame, m/s.
  Vector3 velocity() const { return velocity_; }

  static void Reflect(platform::TypeBuilder<NavMeshAgent>& type);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool RestBlocked(const NavGrid& grid) const;
  void Move(float dt);

  Vector3 destination_{0.0f};
  bool hasDestination_ = false;
  bool pending_ = false;
  bool hasPath_ = false;
  NavPathStatus status_ = NavPathStatus::Invalid;
  std::vector<Vector3> path_;
  std::size_t next_ = 0;
  std::uint64_t pathVersion_ = 0;
  float sinceRepath_ = 0;
  float currentSpeed_ = 0;
  Vector3 velocity_{0.0f};
};

}  // namespace velmora::engine
