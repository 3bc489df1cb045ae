/*
 * Does arithmetic on counts whose negative values mean unlimited: the unlimited cases are settled
 * first, and finite results pass through one clamp.
 */
#include "core/Counts.h"

#include <limits>

namespace kestrel {

namespace counts {
namespace {
// Callers compute in 64 bits, so a sum too large for int32_t saturates here. Subtract(3, 5)
// arrives as -2 and becomes 0, since a negative result would read as unlimited.
int32_t Clamp(int64_t v) {
  if (v < 0) return 0;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
}  // namespace

int32_t Add(int32_t count, int32_t n) {
  // The count is returned as it stands, so -5 stays -5 and is not normalised to kUnlimited.
  if (IsUnlimited(count)) return count;
  if (n < 0) return kUnlimited;
  return Clamp(static_cast<int64_t>(count) + n);
}

int32_t Subtract(int32_t count, int32_t n) {
  if (IsUnlimited(count)) return count;
  if (n < 0) return kUnlimited;
  return Clamp(static_cast<int64_t>(count) - n);
}

int32_t AddCounts(int32_t a, int32_t b) {
  if (IsUnlimited(a)) return a;
  if (IsUnlimited(b)) return b;
  return Clamp(static_cast<int64_t>(a) + b);
}

int32_t SubtractCounts(int32_t a, int32_t b) {
  if (IsUnlimited(a)) return a;
  if (IsUnlimited(b)) return b;
  return Clamp(static_cast<int64_t>(a) - b);
}

int32_t IntMinusCount(int32_t value, int32_t count) {
  if (value < 0) return kUnlimited;
  if (IsUnlimited(count)) return count;
  return Clamp(static_cast<int64_t>(value) - count);
}

bool Greater(int32_t a, int32_t b) {
  if (IsUnlimited(a)) return !IsUnlimited(b);
  if (IsUnlimited(b)) return false;
  return a > b;
}
}  // namespace counts

}  // namespace kestrel
