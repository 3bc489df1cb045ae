/*
 * Implements the longer vector operations: normalizing, interpolation, clamping, projection,
 * angles, damping and text output. The functions work on values and keep no state between calls;
 * SmoothDamp hands its velocity back through a reference that the caller must pass in again next
 * time. Small lengths are tested before divisions so that degenerate input gives a defined result.
 */
#include "engine/Vector.h"

#include <cstdio>

#include "engine/Time.h"

namespace kestrel::engine {

namespace {
// Reads n consecutive floats starting at v; the callers pass &x, so the components must lie in
// order behind it. The values 1 and 2.5 give "(1.00, 2.50)".
std::string Fmt(const float* v, int n) {
  char buf[128];
  int len = 0;
  buf[len++] = '(';
  for (int i = 0; i < n; ++i) {
    len += std::snprintf(buf + len, sizeof buf - len, i ? ", %.2f" : "%.2f", static_cast<double>(v[i]));
  }
  buf[len++] = ')';
  return std::string(buf, len);
}
}  // namespace

// Vector2
Vector2 Vector2::normalized() const {
  float m = magnitude();
  // Vectors of length 1e-5 or less become zero, since their direction is mostly rounding noise.
  return m > 1e-5f ? *this / m : zero();
}
float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  Vector2 d = target - current;
  float sq = d.sqrMagnitude();
  // Comparing squares spares a root until a step is needed, and the zero test prevents dividing by
  // zero below. From (0, 0) to (3, 4) with a limit of 2, 25 > 4, so the result is (1.2, 1.6). A
  // negative limit moves away from the target.
  if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d / std::sqrt(sq) * maxDistanceDelta;
}
Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  float sq = v.sqrMagnitude();
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}
// Expects a unit normal: (1, -1) against (0, 1) has dot -1 and gives (1, 1).
Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) { return direction - 2.0f * Dot(normal, direction) * normal; }
float Vector2::Angle(Vector2 from, Vector2 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the clamp.
  return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The sign of the 2D cross product: (1, 0) to (0, 1) is +90 degrees. Exactly opposite vectors
  // give +180.
  float sign = from.x * to.y - from.y * to.x >= 0 ? 1.0f : -1.0f;
  return Angle(from, to) * sign;
}
Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  Vector3 v(velocity);
  Vector3 r = Vector3::SmoothDamp(Vector3(current), Vector3(target), v, smoothTime, maxSpeed, deltaTime);
  velocity = Vector2(v);
  return Vector2(r);
}
std::string Vector2::ToString() const { return Fmt(&x, 2); }

// Vector3
Vector3 Vector3::normalized() const {
  float m = magnitude();
  return m > 1e-5f ? *this / m : zero();
}
float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  Vector3 d = target - current;
  float sq = d.sqrMagnitude();
  if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d / std::sqrt(sq) * maxDistanceDelta;
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float sq = v.sqrMagnitude();
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sq = onNormal.sqrMagnitude();
  if (sq < Mathf::Epsilon) return zero();
  // Dividing by the squared length means onNormal need not be a unit vector: (2, 3, 0) onto (4, 0,
  // 0) gives 4 * 8 / 16 = 2 along x.
  return onNormal * (Dot(v, onNormal) / sq);
}
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) { return direction - 2.0f * Dot(normal, direction) * normal; }
float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  float angle = Angle(from, to);
  // The axis picks the side from which the turn is seen; flipping it flips the sign unless the
  // cross product has no part along it.
  float sign = Dot(axis, Cross(from, to)) >= 0 ? 1.0f : -1.0f;
  return angle * sign;
}
// Turns the direction along the arc and blends the lengths linearly. Halfway from (2, 0, 0) to (0,
// 4, 0) is 45 degrees at length 3, about (2.12, 2.12, 0).
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  t = Mathf::Clamp01(t);
  float la = a.magnitude(), lb = b.magnitude();
  if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
  Vector3 na = a / la, nb = b / lb;
  float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  // The part of nb perpendicular to na; it vanishes when the two are parallel or opposite, which
  // needs the separate handling below.
  Vector3 rel = nb - na * dot;
  if (rel.sqrMagnitude() < 1e-12f) {
    if (dot > 0) return Lerp(a, b, t);
    // Opposite directions: turn around any perpendicular axis.
    rel = Cross(na, std::fabs(na.x) < 0.9f ? right() : up());
  }
  rel.Normalize();
  Vector3 dir = na * std::cos(theta) + rel * std::sin(theta);
  return dir * (la + (lb - la) * t);
}
// Follows the target like a critically damped spring. A negative deltaTime stands for the current
// frame's delta, and zero returns current with the velocity unchanged.
Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  if (deltaTime < 0) deltaTime = Time::deltaTime();
  if (deltaTime <= 0) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // A rational approximation of exp(-x): smoothTime 0.2 and deltaTime 0.02 give x = 0.2 and e of
  // about 0.819.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  Vector3 originalTo = target;
  // Limits the distance being chased, and with it the speed. The working target moves closer
  // accordingly, while originalTo keeps the real one for the overshoot test.
  change = ClampMagnitude(change, maxSpeed * smoothTime);
  target = current - change;
  Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  Vector3 output = target + (change + temp) * e;
  // Positive once the step has gone past the real target; the result then stops on it with zero
  // velocity.
  if (Dot(originalTo - current, output - originalTo) > 0) {
    output = originalTo;
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}
std::string Vector3::ToString() const { return Fmt(&x, 3); }

// Vector4
Vector4 Vector4::normalized() const {
  float m = magnitude();
  return m > 1e-5f ? *this / m : zero();
}
Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
  // Clamped, so values outside 0 to 1 stay at the end points.
  t = Mathf::Clamp01(t);
  return a + (b - a) * t;
}
std::string Vector4::ToString() const { return Fmt(&x, 4); }

}  // namespace kestrel::engine
