#pragma once
// Vector and angle helpers in the game's frame: +x right, +y up, +z forward; Euler angles in
// degrees, applied roll (z) first, then pitch (x, positive turns the nose down), then yaw (y,
// positive turns +z towards +x). Angles read back lie in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {

constexpr float Deg2Rad = 0.017453292519943295f;
constexpr float Rad2Deg = 57.29577951308232f;
constexpr float Epsilon = 1e-6f;

Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
/// The Euler angles of a rotation, each in [0, 360).
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion Identity();

/// Angle wrapped into [0, 360).
float Repeat360(float degrees);
/// Shortest signed difference from `current` to `target`, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float LerpAngle(float a, float b, float t);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int Clamp(int v, int lo, int hi);
float SmoothStep(float from, float to, float t);
bool Approximately(float a, float b);
float Sign(float v);  // 1 for v >= 0, else -1

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v);  // zero stays zero
float Distance(const Vector3& a, const Vector3& b);
float Angle(const Vector3& from, const Vector3& to);  // unsigned, degrees
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float AngleBetween(const Quaternion& a, const Quaternion& b);  // degrees
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

/// translate(t) * rotate(r) * scale(s), and `parent` (an affine matrix) times it, written out: the
/// 4x4 products add only zero terms to these values, so both equal what the full products give
/// (up to the sign of a zero) at a fraction of the work.
Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
Matrix4 TRS(const Matrix4& parent, const Vector3& t, const Quaternion& r, const Vector3& s);

}  // namespace math
}  // namespace engine
