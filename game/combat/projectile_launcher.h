#pragma once
// ProjectileLauncher: a shooting enemy. It turns about the vertical axis to face its target,
// counts down its fire interval (1 / fireRate seconds of game time; the first shot one full
// interval after creation), asks the scene's combat limiter through its Combatant, and fires:
// the attack is registered with the limiter, the shoot trigger of the animator (if any) is set,
// and after `fireDelay` seconds of wind-up a copy of projectilePrefab is spawned at `origin` and
// launched at the target. While the limiter refuses, the timer stays at or below zero and the
// launcher fires on the first frame it is allowed. Without a target nothing runs, not even the
// timer. A fireRate of 0 never fires.
//
// Shots are routines of this component: one that is winding up ends with the launcher.
// Main thread; works in Update.

#include <string>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Animator;
class FeedbackPlayer;
class Transform;
}  // namespace velmora::engine

namespace velmora::game {

class Combatant;
class Projectile;

class ProjectileLauncher : public engine::Behaviour {
 public:
  // ---- Content ----
  engine::Handle<Projectile> projectilePrefab;  ///< template root carrying the Projectile
  float fireRate = 0;                           ///< shots per second
  engine::Handle<engine::Transform> target;     ///< what to shoot at
  engine::Handle<engine::Transform> origin;     ///< muzzle: spawn position and rotation
  bool autoTargetPlayer = true;                 ///< take the object tagged "Player" at creation
  std::string shootAnimKey;                     ///< animator trigger set when a shot starts
  bool lookAtTarget = true;                     ///< turn (about y) to face the target each frame
  float fireDelay = 0.2f;                       ///< seconds of wind-up before the spawn
  engine::Handle<engine::FeedbackPlayer> fireFeedbacks;  ///< played at each spawn
  engine::Handle<Combatant> combatant;                   ///< this shooter's entry in the limiter

  float fireTimer() const { return fireTimer_; }
  float fireInterval() const { return fireInterval_; }

  static void Reflect(platform::TypeBuilder<ProjectileLauncher>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Routine Fire();

  float fireInterval_ = 0;
  float fireTimer_ = 0;
  engine::Handle<engine::Animator> animator_;
};

}  // namespace velmora::game
