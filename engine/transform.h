#pragma once
// Transform: position, rotation and scale of a GameObject, local to its parent, with the
// hierarchy (parent and ordered children). World values are computed through the parents.
// Conventions (math.h): x right, y up, z forward, left-handed; Euler angles in degrees.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace velmora::engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;

  // Local values (relative to the parent; world values for a root).
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Euler(degrees)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
  }

  // World values.
  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Euler(degrees)); }
  /// The world scale, approximate under rotated non-uniform parents (as the component product).
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  /// World axes of this transform (unit length).
  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;
  /// Turns the transform so that forward points along `direction` (LookRotation with world up).
  void SetForward(Vector3 direction);

  /// Grows whenever the world pose or scale may have changed: this transform's local values or
  /// parent were set, or an ancestor's were (the largest stamp up the chain; every change takes a
  /// new, larger one). An unchanged stamp means an unchanged world pose, so per-frame code can
  /// skip work for what did not move without working the pose out. Main thread only.
  std::uint64_t poseStamp() const;

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  /// Local point -> world point (position, rotation and scale).
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// Local direction -> world direction (rotation only; length kept).
  Vector3 TransformDirection(Vector3 local) const;
  Vector3 InverseTransformDirection(Vector3 world) const;
  /// Local vector -> world vector (rotation and scale, no translation).
  Vector3 TransformVector(Vector3 local) const;
  Vector3 InverseTransformVector(Vector3 world) const;

  /// Turns forward towards the target point, with up as close to `worldUp` as possible.
  void LookAt(Vector3 worldTarget, Vector3 worldUp = axis::up);
  void LookAt(const Transform& target, Vector3 worldUp = axis::up);
  /// Rotates by Euler degrees about the local axes (Self) or the world axes (World).
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  /// Moves by `translation` along the local axes (Self) or the world axes (World).
  void Translate(Vector3 translation, Space relativeTo = Space::Self);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  /// Re-parents (null: make a root). With `worldPositionStays` the world position, rotation and
  /// scale are kept; otherwise the local values are. A parent inside this transform's own
  /// subtree, or one in another scene (templates included), is a programmer error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  std::size_t childCount() const { return children_.size(); }
  Transform& GetChild(std::size_t index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// Direct child by name, or a path of names separated by '/'; null when none.
  Transform* Find(std::string_view nameOrPath) const;
  bool IsChildOf(const Transform& ancestor) const;  ///< true for itself too
  std::size_t GetSiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void DetachChildren();

 private:
  friend class Runtime;
  friend class GameObject;
  static std::uint64_t NextStamp();
  void Touch() { stamp_ = NextStamp(); }
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t stamp_ = NextStamp();
};

}  // namespace velmora::engine
