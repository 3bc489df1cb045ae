/*
 * Builds, combines, blends and takes apart rotations held as quaternions, with angles in degrees
 * at the interface and radians inside. The constructors work from half angles or from an
 * orthonormal basis, and the blends finish in Normalize, which turns unusable input into identity.
 * Since q and -q are the same rotation, the blending and measuring code first settles on one sign.
 */
#include "engine/Quaternion.h"

#include <cstdio>

#include "engine/detail/RotationMath.h"

namespace kestrel::engine {

namespace {

// Quaternion from an orthonormal basis given as matrix columns.
Quaternion FromBasis(Vector3 c0, Vector3 c1, Vector3 c2) {
  // The digits are row then column, so m10 is the y of the first column.
  float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves first for a component that is well away from zero, because s, four times
  // that component, divides the others. A half turn about x has the diagonal 1, -1, -1: the trace
  // is -1, the second branch gives s = 4, and x = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

Quaternion operator*(Quaternion a, Quaternion b) { return detail::Multiply(a, b); }

Vector3 operator*(Quaternion q, Vector3 v) { return detail::Rotate(q, v); }

// In a product the right-hand factor acts first, so qy * qx * qz turns about z, then x, then y.
// Reordering the factors would also break eulerAngles, which undoes exactly this order.
Quaternion Quaternion::Euler(float x, float y, float z) {
  float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
  Quaternion qx(std::sin(hx), 0, 0, std::cos(hx));
  Quaternion qy(0, std::sin(hy), 0, std::cos(hy));
  Quaternion qz(0, 0, std::sin(hz), std::cos(hz));
  return qy * qx * qz;
}

// The axis may have any length; one that normalizes to zero gives identity. For 90 degrees about
// up the half angle is 45, giving (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::AngleAxis(float angleDegrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0) return identity();
  float h = angleDegrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  Vector3 z = forward.normalized();
  if (z.sqrMagnitude() == 0) return identity();
  // Forward is kept exactly and `upwards` only picks the roll: x is made perpendicular to both,
  // then y is rebuilt from z and x. Those two are unit length and perpendicular by then, so y
  // needs no normalizing.
  Vector3 x = Vector3::Cross(upwards, z);
  if (x.sqrMagnitude() < 1e-12f) {
    // Forward parallel to up: the shortest turn from +z.
    return FromToRotation(Vector3::forward(), z);
  }
  x.Normalize();
  Vector3 y = Vector3::Cross(z, x);
  return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // Opposite directions have no cross product to turn about, so any perpendicular axis will do. If
  // a itself lies along right, that cross product vanishes as well and up is used.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(a, Vector3::right());
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up());
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and 1 + d is 1 + cos(angle); their ratio is the
  // tangent of the half angle, so normalizing is enough and no acos is needed. At 90 degrees both
  // are 1 and become 0.7071.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

// Dividing by the squared length makes this right for quaternions that are not unit length: (0, 0,
// 0, 2) gives n = 4 and w = 0.5.
Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n == 0) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float m = std::sqrt(Dot(q, q));
  // A NaN length passes the first comparison as false, so the finite test is what catches it.
  if (m < Mathf::Epsilon || !std::isfinite(m)) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {  // the shorter way round
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // As theta nears 0 so does its sine, the divisor of both weights; under about 1.8 degrees of
  // theta the straight blend is used instead.
  if (d > 0.9995f) return LerpUnclamped(a, b, t);
  float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Also keeps the division below from a zero angle. With 90 degrees to go and a step of 30, t is
  // 1/3; a negative step gives a negative t and turns away from the target.
  if (angle == 0) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The dot product is the cosine of half the turn, hence the doubling, and its absolute value
  // makes q and -q measure 0 apart. Turns under roughly 0.16 degrees also read as 0, which lets
  // RotateTowards land on its target.
  float d = std::fabs(Dot(a, b));
  if (d > 1.0f - 1e-6f) return 0.0f;
  return std::acos(Mathf::Min(d, 1.0f)) * 2.0f * Mathf::Rad2Deg;
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = Normalize(*this);
  // Rows of the rotation matrix needed for Ry * Rx * Rz.
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  // In this order m12 is -sin(x); the clamp keeps rounding from pushing asin out of its domain.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float x, y, z;
  // m02, m22, m10 and m11 all carry a factor cos(x), which cancels in atan2 until it gets too
  // close to zero.
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // Gimbal lock: put all the roll into y.
    x = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
    y = std::atan2(-m20, m00);
    z = 0;
  }
  // Brings -90 to 270; the second test keeps a result that rounds up to 360 out of the half-open
  // range.
  auto wrap = [](float deg) {
    float r = Mathf::Repeat(deg, 360.0f);
    return r >= 360.0f ? 0.0f : r;
  };
  return {wrap(x * Mathf::Rad2Deg), wrap(y * Mathf::Rad2Deg), wrap(z * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDegrees, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  // Keeps the reported angle within 0 to 180: a turn of 270 degrees comes out as 90 about the
  // opposite axis.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  angleDegrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
  // Without a turn the axis is undefined, so right stands in rather than a division by nearly
  // zero.
  axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

std::string Quaternion::ToString() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(z), static_cast<double>(w));
  return buf;
}

}  // namespace kestrel::engine
