#pragma once
// Ordering keys of candidates (operations, targets): a signed 16-bit major
// part, then a signed 32-bit minor part. WeightedSum folds two float measures
// into one minor part so that one integer comparison orders by the first and
// breaks ties by the second.

#include <compare>
#include <cstdint>
#include <string>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::character {

struct OrderKey {
  int16_t Major = 0;
  int32_t Minor = 0;

  static constexpr OrderKey MaxValue() { return {INT16_MAX, INT32_MAX}; }
  static constexpr OrderKey MinValue() { return {INT16_MIN, INT32_MIN}; }
  friend constexpr auto operator<=>(const OrderKey&, const OrderKey&) = default;
  /// -1, 0 or 1.
  int CompareTo(const OrderKey& other) const { return *this < other ? -1 : *this == other ? 0 : 1; }
  std::string ToString() const;
};

/// A score as one int32; it converts from and to int32 unchanged.
struct ScoreValue {
  int32_t Value = 0;
  constexpr ScoreValue() = default;
  constexpr ScoreValue(int32_t value) : Value(value) {}  // NOLINT: converts as the int it is
  constexpr operator int32_t() const { return Value; }
  static constexpr int32_t MaxValue = INT32_MAX;
  static constexpr int32_t MinValue = INT32_MIN;
};

struct WeightedSum {
  /// 1000000 x a + 100 x b in single precision, truncated toward zero (saturating).
  static ScoreValue Compute(float a, float b);
};

}  // namespace kestrel::character
