#pragma once
// SquashAndStretch: deforms an object's scale with its speed, stretched along the direction of
// travel and squashed across it (the product of the three factors stays near 1, so the volume
// looks kept). Below `minSpeedThreshold` the object keeps its rest scale; from there the stretch
// grows linearly up to 1 + `maxStretch` at `maxSpeed` and above.
//
// The velocity is the Rigidbody's on the same object when there is one, else the target's own
// motion since the last frame. The deformation is applied along the target's local axes (the
// scale of a transform has no shear): exact when the motion runs along a local axis, a close
// approximation otherwise. The rest scale is the target's local scale when the component wakes.
// The target is `target`, or the object itself when empty; deforming an object also scales its
// colliders, so put the component on a visual child where that matters (at rest the deformation is
// none).
// `smoothing` (per second) eases the deformation towards the speed's value; 0 applies it at once.
// Disabling or destroying the component restores the rest scale.
//
// Content fields: "target", "minSpeedThreshold" (1 m/s), "maxSpeed" (20 m/s), "maxStretch" (0.4),
// "smoothing" (20 per second).

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace velmora::platform {
class TypeRegistry;
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Rigidbody;

class SquashAndStretch : public Behaviour {
 public:
  Handle<Transform> target;
  float minSpeedThreshold = 1.0f;
  float maxSpeed = 20.0f;
  float maxStretch = 0.4f;
  float smoothing = 20.0f;

  void SetMinSpeedThreshold(float speed) { minSpeedThreshold = speed; }
  /// The stretch factor along the motion for a speed (1: none).
  float StretchFor(float speed) const;
  /// The stretch applied in the latest frame.
  float currentStretch() const { return stretch_; }
  Vector3 restScale() const { return restScale_; }

  /// Local scale factors for a stretch `s` along unit local direction `d`: the diagonal of the
  /// deformation s * d d^T + q * (I - d d^T) with q = 1 / sqrt(s).
  static Vector3 DeformationScale(Vector3 localDirection, float s);

  static void Reflect(platform::TypeBuilder<SquashAndStretch>& type);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  Transform* Target() const;
  /// The object's rigid body, looked up again only while it has none (a piece gets its body
  /// before this; a look-up every frame showed in piles of thousands).
  Rigidbody* Body();
  Handle<Rigidbody> body_;
  Vector3 restScale_{1.0f};
  Vector3 lastPosition_{0.0f};
  Vector3 direction_{0.0f, 0.0f, 1.0f};
  float stretch_ = 1.0f;
  bool hasLast_ = false;
  bool awake_ = false;
};

/// Registers SquashAndStretch in assembly "velmora.engine.squash_stretch".
void RegisterSquashStretchTypes(platform::TypeRegistry& registry);

}  // namespace velmora::engine
