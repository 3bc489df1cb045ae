/*
 * Prints order keys and folds two floats into one int32 score.
 */
#include "character/OrderKey.h"

#include <cmath>

namespace kestrel::character {

std::string OrderKey::ToString() const { return "(" + std::to_string(Major) + ", " + std::to_string(Minor) + ")"; }

ScoreValue WeightedSum::Compute(float a, float b) {
  const float wa = 1000000.0f * a;
  const float wb = 100.0f * b;
  const float s = wa + wb;
  // Casting NaN or an out-of-range float is undefined, hence these checks first; 2 and 30 give
  // 2003000.
  if (std::isnan(s)) return 0;
  if (s >= 2147483648.0f) return INT32_MAX;
  if (s <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(s);
}

}  // namespace kestrel::character
