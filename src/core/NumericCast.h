#pragma once
// Floating-point to integer conversions for values the client did not compute
// itself (wire fields, files, script numbers). A plain static_cast of a value
// beyond the integer's range, or of NaN, is undefined behaviour; these never are.

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace kestrel {

namespace numeric_detail {
/// 2^digits of Int: the first whole number above Int's maximum, exact in any binary float.
template <class Int, class Float>
Float UpperBound() {
  return std::ldexp(Float(1), std::numeric_limits<Int>::digits);
}
template <class Int, class Float>
Float LowerBound() {
  return std::is_signed_v<Int> ? -UpperBound<Int, Float>() : Float(0);
}
}  // namespace numeric_detail

/// `value` truncated toward zero when it fits Int; null for NaN, infinities and
/// values whose whole part lies beyond Int's range.
template <class Int, class Float>
std::optional<Int> IntInRange(Float value) {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
  const Float whole = std::trunc(value);
  if (!(whole >= numeric_detail::LowerBound<Int, Float>() && whole < numeric_detail::UpperBound<Int, Float>())) {
    return std::nullopt;  // also NaN, which compares false
  }
  return static_cast<Int>(whole);
}

/// `value` truncated toward zero, values beyond Int's range clamped to its
/// nearest bound (infinities too), NaN giving `nan`.
template <class Int, class Float>
Int SaturatingInt(Float value, Int nan = 0) {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
  if (std::isnan(value)) return nan;
  if (value >= numeric_detail::UpperBound<Int, Float>()) return std::numeric_limits<Int>::max();
  if (value <= numeric_detail::LowerBound<Int, Float>()) return std::numeric_limits<Int>::min();
  return static_cast<Int>(value);
}

}  // namespace kestrel
