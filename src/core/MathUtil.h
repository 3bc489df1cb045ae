#pragma once
// Small math pieces: exact component comparisons (no tolerance anywhere), a
// quadratic solver, per-axis angle differences, a matrix blend, a comparer of
// hits by distance and a plain two-float value.

#include <cstddef>
#include <utility>

#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace kestrel {

struct Vector2EqualityComparer {
  static bool Equals(const engine::Vector2& a, const engine::Vector2& b) { return a.x == b.x && a.y == b.y; }
  bool operator()(const engine::Vector2& a, const engine::Vector2& b) const { return Equals(a, b); }
};
struct Vector3EqualityComparer {
  static bool Equals(const engine::Vector3& a, const engine::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  bool operator()(const engine::Vector3& a, const engine::Vector3& b) const { return Equals(a, b); }
};
struct Vector4EqualityComparer {
  static bool Equals(const engine::Vector4& a, const engine::Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  static bool Equals(const engine::Quaternion& a, const engine::Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  bool operator()(const engine::Vector4& a, const engine::Vector4& b) const { return Equals(a, b); }
};

struct MathUtil {
  /// Per axis, the shortest signed difference from `from` to `target`, in (-180, 180].
  static engine::Vector3 DeltaAngles(const engine::Vector3& target, engine::Vector3 from);
  /// Every element a + (b - a) * t; t is not clamped.
  static engine::Matrix4x4 LerpMatrix(const engine::Matrix4x4& a, const engine::Matrix4x4& b, float t);
  /// Roots of a*x^2 + b*x + c: (larger, smaller) for a > 0; NaN twice without real
  /// roots; the double root twice when the discriminant is 0 (or NaN). a = 0 is not
  /// special-cased: the divisions give infinities or NaN.
  static std::pair<float, float> SolveQuadratic(float a, float b, float c);
};

/// Orders hits nearest first; works on any hit type with a `distance` field.
struct RaycastHitDistanceComparer {
  static const RaycastHitDistanceComparer& Instance() {
    static const RaycastHitDistanceComparer instance;
    return instance;
  }
  static int CompareDistances(float a, float b) {
    float d = a - b;
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
  }
  template <class Hit>
  int Compare(const Hit& a, const Hit& b) const {
    return CompareDistances(a.distance, b.distance);
  }
  /// Strict weak order for std::sort.
  template <class Hit>
  bool operator()(const Hit& a, const Hit& b) const {
    return Compare(a, b) < 0;
  }
};

/// Two floats, copied to and from the engine's Vector2; equality is exact.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2(const engine::Vector2& v) : x(v.x), y(v.y) {}
  operator engine::Vector2() const { return engine::Vector2(x, y); }

  friend bool operator==(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const Vec2& a, const Vec2& b) { return !(a == b); }
  /// Hash of x XOR hash of y; -0 and 0 hash alike since they compare equal.
  size_t Hash() const;
};

struct Vec2Hash {
  size_t operator()(const Vec2& v) const { return v.Hash(); }
};

}  // namespace kestrel
