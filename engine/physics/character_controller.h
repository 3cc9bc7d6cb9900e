#pragma once
// CharacterController: an upright capsule moved by the game with collide-and-slide, without a
// rigid body's dynamics. Move(motion) travels as far as solid colliders allow and slides the rest
// of the motion along what it hit (walls, floors, slopes); it never ends inside static geometry
// (it is pushed out of anything it starts in). It is a collider itself: it enters triggers
// (OnTriggerEnter on both objects at the next physics step), dynamic bodies collide with it, and
// queries find it. It does not push bodies.
//
// The capsule stays upright whatever the transform's rotation; its size follows the world scale
// (radius by the larger of x and z, height by y). Content fields: "center", "radius" (0.5),
// "height" (2, caps included), "slopeLimit" (45 degrees), "stepOffset" (0.3 m, kept for content),
// "skinWidth" (0.08 m, kept for content), "minMoveDistance" (0.001 m).

#include <functional>
#include <vector>

#include "engine/physics/collider.h"

namespace velmora::engine {

/// Where the last Move touched something (bits).
enum CollisionFlags : uint32_t {
  kCollisionNone = 0,
  kCollisionSides = 1,
  kCollisionAbove = 2,
  kCollisionBelow = 4,
};

/// A solid collider the capsule ran into during Move. The pointer is valid during the call.
struct ControllerColliderHit {
  Collider* collider = nullptr;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};         // out of the surface hit
  Vector3 moveDirection{0.0f};  // unit direction of the motion that hit
  float moveLength = 0;         // how far the capsule travelled before this hit (m)
};

class CharacterController : public Collider {
 public:
  CharacterController() : Collider(ShapeType::Capsule) {}
  ~CharacterController() override;

  /// Moves by `motion` (world metres). Motions shorter than minMoveDistance do not move.
  /// Returns where the capsule touched something; each hit is also reported to
  /// `onControllerColliderHit` and kept in hits().
  CollisionFlags Move(Vector3 motion);
  /// Moves horizontally at `speed` (m/s; y ignored) for this frame's deltaTime, with gravity
  /// accumulating while in the air. Returns isGrounded().
  bool SimpleMove(Vector3 speed);

  /// The last Move touched something below.
  bool isGrounded() const { return (flags_ & kCollisionBelow) != 0; }
  CollisionFlags collisionFlags() const { return flags_; }
  /// The capsule's displacement in the last Move divided by that frame's deltaTime.
  Vector3 velocity() const { return velocity_; }
  const std::vector<ControllerColliderHit>& hits() const { return hits_; }
  std::function<void(const ControllerColliderHit&)> onControllerColliderHit;

  Vector3 center() const { return shape_.center; }
  void SetCenter(Vector3 center) { SetShapeField(&ShapeDef::center, center); }
  float radius() const { return shape_.radius; }
  void SetRadius(float radius) { SetShapeField(&ShapeDef::radius, radius); }
  float height() const { return shape_.height; }
  void SetHeight(float height) { SetShapeField(&ShapeDef::height, height); }
  float slopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
  float stepOffset() const { return stepOffset_; }
  void SetStepOffset(float metres) { stepOffset_ = metres; }
  float skinWidth() const { return skinWidth_; }
  void SetSkinWidth(float metres) { skinWidth_ = metres; }
  float minMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float metres) { minMoveDistance_ = metres; }

  static void Reflect(platform::TypeBuilder<CharacterController>& t);

 protected:
  void CreateInWorld(PhysicsSystem& system) override;
  void DestroyInWorld(PhysicsSystem& system) override;
  void SyncToWorld(PhysicsSystem& system) override;
  bool HasOwnBody() const override { return true; }

 private:
  struct Capsule {
    Vector3 centre;
    float radius;
    float height;
  };
  Capsule WorldCapsule() const;
  void Depenetrate(Vector3& centre, const Capsule& capsule, uint32_t mask);

  float slopeLimit_ = 45.0f;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;

  BodyHandle ownBody_;
  CollisionFlags flags_ = kCollisionNone;
  Vector3 velocity_{0.0f};
  float verticalSpeed_ = 0;
  std::vector<ControllerColliderHit> hits_;
};

}  // namespace velmora::engine
