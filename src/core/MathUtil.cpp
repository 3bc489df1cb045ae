#include "core/MathUtil.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kestrel {

namespace {
float DeltaAngle(float from, float target) {
  float d = target - from;
  float r = d - std::floor(d / 360.0f) * 360.0f;
  r = r < 0.0f ? 0.0f : (r > 360.0f ? 360.0f : r);
  return r > 180.0f ? r - 360.0f : r;
}

size_t FloatHash(float f) {
  if (f == 0.0f) f = 0.0f;  // -0 equals 0
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
}  // namespace

engine::Vector3 MathUtil::DeltaAngles(const engine::Vector3& target, engine::Vector3 from) {
  return {DeltaAngle(from.x, target.x), DeltaAngle(from.y, target.y), DeltaAngle(from.z, target.z)};
}

engine::Matrix4x4 MathUtil::LerpMatrix(const engine::Matrix4x4& a, const engine::Matrix4x4& b, float t) {
  engine::Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r[i] = a[i] + (b[i] - a[i]) * t;
  return r;
}

std::pair<float, float> MathUtil::SolveQuadratic(float a, float b, float c) {
  float d = b * b + (a * -4.0f) * c;
  if (d > 0.0f) {
    float s = std::sqrt(d);
    return {(s - b) / (a + a), (-b - s) / (a + a)};
  }
  if (d < 0.0f) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
  }
  float root = b / (a * -2.0f);
  return {root, root};
}

size_t Vec2::Hash() const { return FloatHash(x) ^ FloatHash(y); }

}  // namespace kestrel
