#pragma once
// Two floats that stand in for the engine's 2D vector in saved data: the
// same x and y, exact equality and its own hash (x's hash XOR y's).

#include <bit>
#include <cstdint>

#include "engine/Vector.h"

namespace kestrel {

struct PlainVector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr PlainVector2() = default;
  constexpr PlainVector2(float px, float py) : x(px), y(py) {}
  constexpr PlainVector2(const engine::Vector2& v) : x(v.x), y(v.y) {}  // NOLINT: converts like the engine's vector
  constexpr operator engine::Vector2() const { return engine::Vector2(x, y); }

  friend constexpr bool operator==(const PlainVector2& a, const PlainVector2& b) { return a.x == b.x && a.y == b.y; }
  // Against the engine's vector also exactly (its own comparison allows a tiny difference).
  friend constexpr bool operator==(const PlainVector2& a, const engine::Vector2& b) { return a.x == b.x && a.y == b.y; }

  /// The float hash of the engine's class library (the bits, both zeros alike) of each, XORed.
  static int32_t FloatHash(float f) { return f == 0.0f ? 0 : std::bit_cast<int32_t>(f); }
  int32_t GetHashCode() const { return FloatHash(x) ^ FloatHash(y); }
};

}  // namespace kestrel
