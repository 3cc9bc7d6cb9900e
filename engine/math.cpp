/*
 * Rotation, vector and scalar helpers over glm types that take and return angles in degrees and
 * compute in radians. They keep no state. Vectors too short to give a direction are caught before
 * dividing and yield an identity rotation, a zero vector or a zero angle. Cosines are limited to 1
 * before acos, because rounding can push them just past it and produce NaN.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace velmora::engine {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr float kEpsilon = 1e-6f;

// Brings an angle into 0 up to 360: fmod keeps the sign, so -90 stays -90 and then becomes 270.
float Wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod can return 360 - tiny for tiny negatives; fold values that print as 360 back to 0.
  if (r >= 360.0f - 1e-4f) r = 0;
  return r;
}
}  // namespace

Quaternion AngleAxis(float degrees, Vector3 axis) {
  float len = glm::length(axis);
  if (len < kEpsilon) return IdentityRotation();
  return glm::angleAxis(degrees * kDegToRad, axis / len);
}

// The rightmost factor acts first: z, then x, then y. EulerAngles relies on this order, so the two
// must change together.
Quaternion Euler(Vector3 degrees) {
  return AngleAxis(degrees.y, axis::up) * AngleAxis(degrees.x, axis::right) *
         AngleAxis(degrees.z, axis::forward);
}

Vector3 EulerAngles(Quaternion rotation) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  // m[column][row]; for M = Ry * Rx * Rz the entry (row 1, column 2) is -sin(x).
  auto at = [&](int row, int col) { return m[col][row]; };
  float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  // asin yields -90 to 90 only, so a pitch of 100 comes back as x = 80 with y and z both at 180,
  // which is the same rotation.
  float x = std::asin(sx);
  float y, z;
  // Both atan2 calls use entries scaled by cos(x). Within about 0.26 degrees of straight up or
  // down these nearly vanish and the angles would be noise.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: only y + z (or y - z) is defined; put it all into y.
    z = 0;
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  return Vector3(Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg));
}

// Builds three perpendicular axes from forward and a rough up, which need not be perpendicular to
// it. Forward (0,0,1) with up (0,1,0) gives r = (1,0,0) and u = (0,1,0), the identity.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
  float flen = glm::length(forward);
  if (flen < kEpsilon) return IdentityRotation();
  Vector3 f = forward / flen;
  Vector3 r = glm::cross(up, f);
  if (glm::length(r) < kEpsilon) {
    // Forward parallel to up: pick the up that a pitch of +-90 degrees about x would give.
    Vector3 alt = f.y > 0 ? -axis::forward : axis::forward;
    r = glm::cross(alt, f);
    // Reached when forward and up both lie along axis::forward, which makes alt parallel too;
    // axis::up is then perpendicular.
    if (glm::length(r) < kEpsilon) r = glm::cross(axis::up, f);
  }
  r = glm::normalize(r);
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: the rotated x, y and z axes
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < kEpsilon || lt < kEpsilon) return IdentityRotation();
  Vector3 a = from / lf, b = to / lt;
  float d = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
  if (d > 1.0f - 1e-7f) return IdentityRotation();
  // Opposite directions have a zero cross product and so no unique axis. A half turn about any
  // perpendicular works: one from the x axis, or from y when `a` lies along x.
  if (d < -1.0f + 1e-7f) {
    Vector3 axis = glm::cross(axis::right, a);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(axis::up, a);
    return glm::angleAxis(3.14159265358979323846f, glm::normalize(axis));
  }
  Vector3 axis = glm::normalize(glm::cross(a, b));
  return glm::angleAxis(std::acos(d), axis);
}

float Angle(Quaternion a, Quaternion b) {
  // A quaternion and its negative are the same rotation; abs makes them compare as equal.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // The dot product is the cosine of half the angle, hence the doubling: 0.7071 gives 45, so 90
  // degrees. Differences under about 0.16 degrees count as 0, which makes RotateTowards snap to
  // its target.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0) return to;
  // The step becomes a fraction of the whole turn: 30 of 90 degrees is t = 1/3. The cap at 1
  // prevents overshoot.
  return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / angle)));
}

float Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  float d = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRadToDeg;
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  float a = Angle(from, to);
  // The sign tells whether the turn runs with or against `axis`: x to y is +90 about z and -90
  // about -z. The size is the full angle between the vectors, not its projection around the axis.
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0 ? -a : a;
}

Vector3 Normalized(Vector3 v) {
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vector3(0);
}

Vector3 Project(Vector3 v, Vector3 onNormal) {
  float sq = glm::dot(onNormal, onNormal);
  if (sq < 1e-15f) return Vector3(0);
  // Dividing by the squared length allows a normal of any length: (3,4,0) onto (2,0,0) gives 6 / 4
  // = 1.5, so (3,0,0).
  return onNormal * (glm::dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  Vector3 d = target - current;
  float l = glm::length(d);
  // Returning target itself avoids rounding drift on arrival. The zero test matters for a negative
  // maxDistance, where the first test fails and d / l would divide by zero.
  if (l <= maxDistance || l == 0) return target;
  return current + d / l * maxDistance;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
  float l = glm::length(v);
  return l > maxLength && l > 0 ? v / l * maxLength : v;
}

Vector3 Reflect(Vector3 direction, Vector3 normal) {
  // Needs a unit normal: (1,-1,0) against (0,1,0) gives (1,1,0), while a longer normal would scale
  // the change.
  return direction - 2.0f * glm::dot(direction, normal) * normal;
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
  // floor rounds down for negatives too, so Repeat(-30, 360) is -30 + 360 = 330. The clamp absorbs
  // rounding at the ends; length must be positive.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Picks the shorter way round: 10 to 350 is 340, so -20. Exactly 180 stays positive.
  return d > 180.0f ? d - 360.0f : d;
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // Folds the second half of a double-length cycle back: with length 3, t = 4 gives 3 - 1 = 2.
  return length - std::abs(t - length);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 near 1000, and never drops below 1e-6,
  // so values near zero can still match.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f);
}

}  // namespace velmora::engine
