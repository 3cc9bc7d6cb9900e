/*
 * Walks an object along a list of planned corners, a step per frame. SearchPath fetches the
 * corners from the current surface's grid and notes the grid version they were planned on. Update
 * checks whether that plan still holds or a new destination is due, then lets Move advance the
 * transform and next_, the index of the corner being approached. remainingDistance and RestBlocked
 * both measure from the live position through next_ to the end, so next_ must stay in step with
 * the transform.
 */
#include "engine/packages/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/packages/navigation/nav_mesh_cut.h"
#include "engine/packages/navigation/nav_mesh_surface.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

float Ground(Vector3 a, Vector3 b) {
  return glm::length(Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

void NavMeshAgent::Reflect(platform::TypeBuilder<NavMeshAgent>& type) {
  type.Base<Behaviour>()
      .Field("speed", &NavMeshAgent::speed)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("autoBraking", &NavMeshAgent::autoBraking)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("repathInterval", &NavMeshAgent::repathInterval)
      .Field("isStopped", &NavMeshAgent::isStopped)
      .Method("SetDestination", &NavMeshAgent::SetDestination)
      .Method("SearchPath", &NavMeshAgent::SearchPath)
      .Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::OnEnable() {
  NavigationSystem::Of(gameObject().runtime());
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  destination_ = target;
  hasDestination_ = true;
  // Set before the surface check, so a destination given too early is kept and Update plans it
  // once a baked surface exists.
  pending_ = true;
  if (!NavMeshSurface::Current()) return false;
  if (!hasPath_) SearchPath();
  return true;
}

void NavMeshAgent::SearchPath() {
  NavMeshSurface* surface = NavMeshSurface::Current();
  if (!surface || !hasDestination_) return;
  if (!surface->isBaked()) {
    pending_ = true;  // planned once the surface is baked
    return;
  }
  const NavGrid& grid = surface->grid();
  status_ = grid.FindPath(transform().position(), destination_, path_);
  hasPath_ = status_ != NavPathStatus::Invalid && !path_.empty();
  // Corner 0 is where the path starts, so walking begins at corner 1; a path of one corner leaves
  // only index 0 to aim at.
  next_ = path_.size() > 1 ? 1 : 0;
  pathVersion_ = grid.version();
  // Cleared for an Invalid result too: Update does not search again until SetDestination,
  // SearchPath or Warp asks for it.
  pending_ = false;
  sinceRepath_ = 0.0f;
  if (!hasPath_) path_.clear();
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  pending_ = false;
  hasPath_ = false;
  path_.clear();
  next_ = 0;
  currentSpeed_ = 0.0f;
  velocity_ = Vector3(0.0f);
  status_ = NavPathStatus::Invalid;
}

void NavMeshAgent::Warp(Vector3 position) {
  transform().SetPosition(position);
  currentSpeed_ = 0.0f;
  if (hasDestination_) SearchPath();
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || path_.empty()) return 0.0f;
  Vector3 at = transform().position();
  float total = 0.0f;
  for (std::size_t i = next_; i < path_.size(); ++i) {
    total += Ground(at, path_[i]);
    at = path_[i];
  }
  return total;
}

Vector3 NavMeshAgent::steeringTarget() const {
  if (!hasPath_ || path_.empty()) return transform().position();
  return path_[std::min(next_, path_.size() - 1)];
}

bool NavMeshAgent::RestBlocked(const NavGrid& grid) const {
  Vector3 at = transform().position();
  for (std::size_t i = next_; i < path_.size(); ++i) {
    if (!grid.SegmentWalkable(at, path_[i])) return true;
    at = path_[i];
  }
  return false;
}

void NavMeshAgent::Update() {
  NavMeshSurface* surface = NavMeshSurface::Current();
  const float dt = Time::deltaTime();
  if (!surface || !surface->isBaked()) {
    velocity_ = Vector3(0.0f);
    return;
  }
  sinceRepath_ += dt;
  const NavGrid& grid = surface->grid();
  const bool stale = hasPath_ && pathVersion_ != grid.version() && RestBlocked(grid);
  // A blocked path is replaced at once, but a new destination waits for repathInterval while the
  // old path is followed: at 0.25 s, a target moved every frame costs about four searches a
  // second.
  if (hasDestination_ && (stale || (pending_ && (!hasPath_ || sinceRepath_ >= repathInterval))))
    SearchPath();
  // The change missed the rest of this path, so the new version is adopted; otherwise RestBlocked
  // would run again every frame.
  if (hasPath_ && pathVersion_ != grid.version() && !stale) pathVersion_ = grid.version();
  // Move divides by dt, so a frame of no length must not reach it.
  if (isStopped || !hasPath_ || dt <= 0.0f) {
    velocity_ = Vector3(0.0f);
    if (isStopped) currentSpeed_ = 0.0f;
    return;
  }
  Move(dt);
}

void NavMeshAgent::Move(float dt) {
  Transform& t = transform();
  const Vector3 start = t.position();
  const float remaining = remainingDistance();
  const float left = remaining - stoppingDistance;
  if (left <= 0.0f) {
    currentSpeed_ = 0.0f;
    velocity_ = Vector3(0.0f);
    return;
  }
  float wanted = std::max(speed, 0.0f);
  // The highest speed that can still be braked to zero within `left`: at 20 m/s^2 with 0.1 m left,
  // sqrt(2 * 20 * 0.1) = 2 m/s. From 3.5 m/s, braking starts about 0.31 m out.
  if (autoBraking && acceleration > 0.0f)
    wanted = std::min(wanted, std::sqrt(2.0f * acceleration * left));
  currentSpeed_ =
      acceleration > 0.0f ? MoveTowards(currentSpeed_, wanted, acceleration * dt) : wanted;
  float step = std::min(currentSpeed_ * dt, left);

  Vector3 at = start;
  Vector3 heading{0.0f};
  // One frame can pass several corners: with a step of 0.5 and the corner 0.2 away, the agent
  // takes the corner and spends the other 0.3 on the next segment.
  while (step > 0.0f && next_ < path_.size()) {
    const Vector3 corner = path_[next_];
    const float d = Ground(at, corner);
    if (d <= step) {
      if (d > 1e-6f) heading = Vector3(corner.x - at.x, 0.0f, corner.z - at.z);
      at = corner;
      step -= d;
      if (next_ + 1 < path_.size()) {
        ++next_;
      } else {
        break;
      }
    } else {
      const Vector3 dir = (corner - at) / d;
      heading = Vector3(dir.x, 0.0f, dir.z);
      at += Vector3(dir.x * step, 0.0f, dir.z * step);
      // Height along the segment, so steps and ramps are followed.
      const Vector3 from = next_ > 0 ? path_[next_ - 1] : start;
      const float total = Ground(from, corner);
      // The share of the segment already covered: with 2 m in total and 0.5 m to go, k is 0.75, so
      // a climb from 0 to 0.3 puts y at 0.225.
      const float k = total > 1e-6f ? 1.0f - Ground(at, corner) / total : 1.0f;
      at.y = from.y + (corner.y - from.y) * k;
      step = 0.0f;
    }
  }
  t.SetPosition(at);
  velocity_ = (at - start) / dt;
  if (updateRotation && glm::dot(heading, heading) > 1e-10f) {
    t.SetRotation(RotateTowards(t.rotation(), LookRotation(heading, axis::up), angularSpeed * dt));
  }
}

}  // namespace velmora::engine
