#pragma once
// Follower: an enemy that walks after the player character with the path-following agent on its
// own object. With fleeWhenPlayerIsDangerous set it keeps away while the player holds the blade:
// every fleePosUpdateInterval seconds it heads for the point fleeDistance metres from the player
// on its own side (at the player's height) and asks for a new path at once. Its mode is derived
// each frame from the player's state (FollowState names the two); the flee timer runs only while
// fleeing and keeps its value while following, so the first flee update after a switch can come
// at once. Without an agent or a player it stands idle.
// Main thread; works in Update on game time.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class NavMeshAgent;
}

namespace velmora::game {

class NonPhysicsCharacter;

enum class FollowState { Follow = 0, Flee = 1 };

class Follower : public engine::Behaviour {
 public:
  // ---- Content ----
  bool autoFindPlayer = false;             ///< take the scene's player character at creation
  float fleeDistance = 3;                  ///< metres from the player to the flee point
  float fleePosUpdateInterval = 0.5f;      ///< seconds between two flee-point updates
  bool fleeWhenPlayerIsDangerous = false;  ///< keep away while the player holds the blade

  /// Whom to follow (autoFindPlayer sets it at creation).
  void SetPlayer(NonPhysicsCharacter* player);
  NonPhysicsCharacter* player() const;
  /// The mode the follower is in now (Follow without a player).
  FollowState state() const;
  float fleeTimer() const { return fleeTimer_; }

  static void Reflect(platform::TypeBuilder<Follower>& t);

 protected:
  void Awake() override;
  void Update() override;

 private:
  [[maybe_unused]] float moveSpeed_ = 0;  // the agent's own speed moves the follower; not read
  engine::Handle<NonPhysicsCharacter> player_;
  engine::Handle<engine::NavMeshAgent> ai_;
  float fleeTimer_ = 0;
};

}  // namespace velmora::game
