/*
 * Builds and reads back rotations, wraps and steps angles, interpolates, and composes placement
 * matrices. The functions keep no state and lean on each other: the angle steppers go through
 * Repeat360 and DeltaAngle, and the rotation builders through Normalized. Angles come in and go
 * out in degrees, with radians used only inside.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Normalized(axis);
  // A unit quaternion holds the half angle: 90 degrees about +y gives roughly (0.707, 0, 0.707,
  // 0), w first.
  float half = degrees * Deg2Rad * 0.5f;
  float s = std::sin(half);
  return Quaternion(std::cos(half), n.x * s, n.y * s, n.z * s);
}

Quaternion Euler(const Vector3& d) {
  // Applied to a vector: roll about z, then pitch about x, then yaw about y.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 ToEuler(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
  // For R = Ry * Rx * Rz: R(1,2) = -sin(x); R(0,2) = cos x sin y; R(2,2) = cos x cos y;
  // R(1,0) = cos x sin z; R(1,1) = cos x cos z.
  float r12 = m[2][1];
  // Rounding can push the entry slightly past 1, where asin would give NaN.
  float sx = std::clamp(-r12, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.9999995f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold roll into yaw.
    x = sx > 0 ? 1.5707963267948966f : -1.5707963267948966f;
    // With x at +90 only y - z can be recovered, at -90 only y + z: Euler(90, 50, 20) reads back
    // as (90, 30, 0), which is the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Repeat360(x * Rad2Deg), Repeat360(y * Rad2Deg), Repeat360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Normalized(forward);
  // Normalized turns a direction too short to use into zero, which ends here as no rotation.
  if (SqrMagnitude(f) < Epsilon) return Identity();
  Vector3 r = glm::cross(up, f);
  if (SqrMagnitude(r) < Epsilon) {
    // Forward parallel to up: pick any right axis.
    r = glm::cross(Vector3(1, 0, 0), f);
    // The x axis fails as a helper when forward itself lies along x; z is then perpendicular to
    // it.
    if (SqrMagnitude(r) < Epsilon) r = glm::cross(Vector3(0, 0, 1), f);
  }
  r = Normalized(r);
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: images of +x, +y, +z
  return glm::normalize(glm::quat_cast(m));
}

float Repeat360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle such as -1e-8 rounds to exactly 360 after the addition above; this
  // brings it back to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float DeltaAngle(float current, float target) {
  float d = Repeat360(target - current);
  // Going from 10 to 350 wraps to 340 and becomes -20, the short way round; exactly 180 stays
  // positive.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // The goal is current + delta rather than target, so the step crosses the wrap the short way.
  // The result is not wrapped: from 350 to 20 by at most 15 gives 365.
  return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero. Reversed ends work: a = 10, b = 0, v = 2.5 gives 0.75.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // Eases in and out with zero slope at both ends: 0.25 becomes 0.15625, while 0.5 stays 0.5.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
bool Approximately(float a, float b) {
  // The tolerance grows with the larger value, about 0.001 at 1000. The tiny floor lets two zeros
  // pass the strict comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8);
}
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
  Vector3 d = target - current;
  float len = Magnitude(d);
  // The zero test keeps a negative maxDistance from leading to a division by zero.
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}
float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
Vector3 Normalized(const Vector3& v) {
  float m = Magnitude(v);
  return m > 1e-5f ? v / m : Vector3(0);
}
float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}
float AngleBetween(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
  // half the angle, hence the doubling below.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return d > 0.9999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * Rad2Deg;
}
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = AngleBetween(from, to);
  if (angle == 0.0f) return to;
  // Turns the step into a fraction of the whole arc: 30 degrees of a 90 degree gap is t = 1/3. The
  // early return above keeps a zero angle out of the division.
  return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / angle)));
}

Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
  glm::mat3 m = glm::mat3_cast(r);
  // Scaling whole columns applies the scale before the rotation, along the local axes.
  return Matrix4(Vector4(m[0] * s.x, 0.0f), Vector4(m[1] * s.y, 0.0f), Vector4(m[2] * s.z, 0.0f), Vector4(t, 1.0f));
}

Matrix4 TRS(const Matrix4& p, const Vector3& t, const Quaternion& r, const Vector3& s) {
  // The columns of the local matrix have 0 in w (1 for the position), and the parent's bottom row
  // is (0, 0, 0, 1): the product's terms in p[3] are zeros, except the position's.
  glm::mat3 m = glm::mat3_cast(r);
  Vector3 c0 = m[0] * s.x, c1 = m[1] * s.y, c2 = m[2] * s.z;
  return Matrix4(p[0] * c0.x + p[1] * c0.y + p[2] * c0.z, p[0] * c1.x + p[1] * c1.y + p[2] * c1.z,
                 p[0] * c2.x + p[1] * c2.y + p[2] * c2.z, p[0] * t.x + p[1] * t.y + p[2] * t.z + p[3]);
}

}  // namespace engine::math
