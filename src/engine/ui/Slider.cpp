/*
 * Passes each value through Fit, and refits the current one when the range or rounding changes.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace kestrel::engine {

float Slider::Fit(float value) const {
  if (std::isnan(value)) value = min_;
  // The limits may be set in either order, but std::clamp needs them sorted.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  value = std::clamp(value, lo, hi);
  return whole_ ? std::round(value) : value;
}

void Slider::SetValue(float value) {
  float fitted = Fit(value);
  if (fitted == value_) return;
  value_ = fitted;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) { value_ = Fit(value); }

void Slider::SetMinValue(float min) {
  min_ = min;
  SetValue(value_);
}

void Slider::SetMaxValue(float max) {
  max_ = max;
  SetValue(value_);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  SetValue(value_);
}

// Also works for a reversed range: 4 between 10 and 0 gives -6 / -10 = 0.6.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

}  // namespace kestrel::engine
