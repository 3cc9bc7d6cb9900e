#pragma once
// Vector and rotation maths on GLM, in the engine's conventions.
//
// World space: x to the right, y up, z forward (left-handed; the renderer converts for OpenGL).
// A positive rotation about +y turns +z towards +x (seen from above: clockwise). Rotations are
// unit quaternions; angles are in degrees. Euler angles (x, y, z) apply z first, then x, then y
// (q = y * x * z), and read back in [0, 360). Lengths in metres.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/registry/value.h"

namespace velmora::engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  ///< glm order of construction: Quaternion(w, x, y, z)
using Matrix4x4 = glm::mat4;
using Color = platform::Color;

namespace axis {
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
}  // namespace axis

inline Quaternion IdentityRotation() {
  return Quaternion(1, 0, 0, 0);
}

/// Rotation from Euler angles in degrees (z, then x, then y).
Quaternion Euler(Vector3 degrees);
inline Quaternion Euler(float x, float y, float z) {
  return Euler(Vector3(x, y, z));
}
/// Euler angles in degrees of a rotation, each in [0, 360).
Vector3 EulerAngles(Quaternion rotation);
/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quaternion AngleAxis(float degrees, Vector3 axis);
/// The rotation that turns forward (+z) onto `forward` and +y as close to `up` as possible.
/// A zero `forward` gives identity; `forward` parallel to `up` picks a stable perpendicular up.
Quaternion LookRotation(Vector3 forward, Vector3 up = axis::up);
/// The smallest rotation that turns `from` onto `to`.
Quaternion FromToRotation(Vector3 from, Vector3 to);
/// Angle in degrees between two rotations, 0..180.
float Angle(Quaternion a, Quaternion b);
/// Turns `from` towards `to` by at most `maxDegrees`.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
/// Spherical interpolation, t clamped to 0..1.
Quaternion Slerp(Quaternion a, Quaternion b, float t);

/// Unsigned angle in degrees between two vectors, 0..180 (0 when either is zero).
float Angle(Vector3 from, Vector3 to);
/// Signed angle in degrees from `from` to `to` about `axis` (sign of the rotation about it).
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
/// The unit vector of v; zero stays zero (no NaN).
Vector3 Normalized(Vector3 v);
Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
Vector3 Project(Vector3 v, Vector3 onNormal);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
Vector3 ClampMagnitude(Vector3 v, float maxLength);
Vector3 Reflect(Vector3 direction, Vector3 normal);

/// Scalar helpers.
float Clamp01(float v);
float InverseLerp(float a, float b, float v);  ///< 0 when a == b
float MoveTowards(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);  ///< shortest difference, -180..180
float Repeat(float t, float length);            ///< t modulo length, 0..length
float PingPong(float t, float length);
bool Approximately(float a, float b);

}  // namespace velmora::engine
